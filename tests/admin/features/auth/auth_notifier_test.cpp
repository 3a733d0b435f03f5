// AuthNotifier and the form submissions against the auth emulator, through the real client.

#include "auth_test_fixture.h"
#include "admin/features/auth/providers/login_form_provider.h"
#include "admin/features/auth/providers/signup_form_provider.h"
#include "core/platform/debug_console.h"

#include <QTest>

using namespace korvane;
using namespace korvane::test;

// Each test builds its own AuthFixture, starts the client against the auth emulator and reads the
// result through f.authState(). The browser opener is the one setting that outlives a test, so
// cleanup resets it.
class AuthNotifierTest : public QObject {
    Q_OBJECT

private slots:
    // Several tests install an opener lambda that captures a local of the test. An empty function
    // restores the default before the next test runs, so no later test calls into a dead capture.
    void cleanup() { UrlLauncher::setOpener({}); }

    void creationReadsTheCurrentSession()
    {
        AuthFixture f;
        f.startClient();
        QCOMPARE(f.authState(), AuthState::unauthenticated()); // never initial once created

        // keepSessionFromEarlierRun puts a stored session into the fixture's store. The second
        // startClient reads it on creation, so the state read straight after start is already
        // authenticated with the admin's user.
        f.keepSessionFromEarlierRun();
        f.startClient(); // a new run over the same store restores the session
        const AuthState first = f.authState();
        QVERIFY2(first.isAuthenticated(), qPrintable(first.toString()));
        QCOMPARE(first.user()->email, kAdminEmail);
    }

    void emailSignInOutcomes_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected"); // empty: authenticated
        QTest::newRow("right password") << kAdminPassword << QString();
        // The service's own wording, unchanged.
        QTest::newRow("wrong password") << QStringLiteral("wrong-password")
                                        << QStringLiteral("Invalid login credentials");
    }
    void emailSignInOutcomes()
    {
        QFETCH(QString, password);
        QFETCH(QString, expected);
        AuthFixture f;
        f.startClient();
        auto auth = f.auth();
        // The task is started but not awaited yet. signInWithEmail must therefore set loading
        // before its first suspension, or the next check would see unauthenticated.
        auto task = auth->signInWithEmail(kAdminEmail, password);
        QCOMPARE(f.authState(), AuthState::loading());
        QCoro::waitFor(std::move(task));
        if (expected.isEmpty()) {
            QVERIFY(f.authState().isAuthenticated());
            QCOMPARE(f.authState().user()->email, kAdminEmail);
            // The client's own sign-in event arrives too and agrees.
            drainEvents();
            QVERIFY(f.authState().isAuthenticated());
        } else {
            // A refusal lands as error carrying the service's text as it came. For example, the
            // wrong-password row gives "Invalid login credentials".
            QCOMPARE(f.authState(), AuthState::error(expected));
        }
    }

    void networkFailureIsUnexpected()
    {
        AuthFixture f;
        f.startClient();
        // With the connections dropped there is no service message to pass on. The error is the
        // generic "An unexpected error occurred" prefix followed by the exception's text, and the
        // test checks only that prefix.
        f.emulator.dropNextConnections(5);
        QCoro::waitFor(f.auth()->signInWithEmail(kAdminEmail, kAdminPassword));
        const AuthState s = f.authState();
        QVERIFY2(s.isError(), qPrintable(s.toString()));
        QVERIFY2(s.errorMessage()->startsWith(QStringLiteral("An unexpected error occurred: Exception: ")),
                 qPrintable(*s.errorMessage()));
    }

    void signUpWithAndWithoutSession_data()
    {
        QTest::addColumn<bool>("confirmationPending");
        QTest::newRow("session") << false;
        QTest::newRow("e-mail confirmation pending") << true;
    }
    void signUpWithAndWithoutSession()
    {
        QFETCH(bool, confirmationPending);
        AuthFixture f;
        // With confirmation required, the sign-up yields no session. The notifier still reports
        // authenticated with the user from the answer, while currentSession stays empty, as the
        // comparison below checks.
        f.emulator.setRequireEmailConfirmation(confirmationPending);
        f.startClient();
        QCoro::waitFor(f.auth()->signUpWithEmail(QStringLiteral("new@korvane.app"), QStringLiteral("Secret123"),
                                                 QStringLiteral("Nowy Admin")));
        const AuthState s = f.authState();
        QVERIFY2(s.isAuthenticated(), qPrintable(s.toString()));
        QCOMPARE(s.user()->fullName, QStringLiteral("Nowy Admin"));
        QCOMPARE(f.client->currentSession().has_value(), !confirmationPending);
        // The metadata went out with the single key full_name.
        const auto requests = f.emulator.requests();
        const auto signup = std::find_if(requests.begin(), requests.end(),
                                         [](const auto& r) { return r.path == QLatin1String("/signup"); });
        QVERIFY(signup != requests.end());
        // Comparing the whole data object with a single-key object proves no other metadata key
        // went out beside full_name.
        QVERIFY(Json::parse(signup->body.toStdString())["data"] == Json({{"full_name", "Nowy Admin"}}));

        // A repeat is refused with the service's message.
        QCoro::waitFor(f.auth()->signUpWithEmail(QStringLiteral("new@korvane.app"), QStringLiteral("Secret123"),
                                                 QStringLiteral("Nowy Admin")));
        QCOMPARE(f.authState(), AuthState::error(QStringLiteral("User already registered")));
    }

    void googleBrowserNotOpened()
    {
        AuthFixture f;
        f.startClient();
        // The opener reports failure, so signInWithGoogle ends at once with a fixed error message
        // instead of waiting for a callback.
        UrlLauncher::setOpener([](const QUrl&) { return false; });
        QCoro::waitFor(f.auth()->signInWithGoogle());
        QCOMPARE(f.authState(), AuthState::error(QStringLiteral("No web browser could be opened for Google sign-in")));
    }

    void googleStaysLoadingUntilTheDeepLink()
    {
        AuthFixture f;
        f.startClient();
        QUrl opened;
        // Capturing the URL lets the test act as the browser. followAuthorize hands the URL to the
        // emulator and returns the redirect link the app would receive.
        UrlLauncher::setOpener([&](const QUrl& url) {
            opened = url;
            return true;
        });
        QCoro::waitFor(f.auth()->signInWithGoogle());
        // The Google task has finished, yet the state stays loading. Only a deep link ends this
        // wait.
        QCOMPARE(f.authState(), AuthState::loading());
        QVERIFY(opened.query().contains(QStringLiteral("provider=google")));

        const QUrl link = AuthFixture::followAuthorize(opened);
        QVERIFY2(link.toString().startsWith(QStringLiteral("korvaneadmin://login-callback?code=")),
                 qPrintable(link.toString()));
        // Events are drained before the link is handed over, to show that nothing but the link
        // itself moves the state.
        drainEvents();
        QCOMPARE(f.authState(), AuthState::loading());
        // handleDeepLink returns true for a link it accepts. The code exchange then runs
        // asynchronously, which is why waitUntil follows.
        QVERIFY(f.client->handleDeepLink(link));
        QVERIFY(waitUntil([&] { return f.authState().isAuthenticated(); }));
        QCOMPARE(f.authState().user()->email, QStringLiteral("google.admin@example.com"));
    }

    // Anyone can send a callback link: a code the service refuses leaves the wait (and its Cancel)
    // in place, and the genuine callback still signs in. A second click on Google opens the same
    // flow again instead of replacing it.
    void googleForgedCallbackKeepsTheWait()
    {
        AuthFixture f;
        f.startClient();
        QList<QUrl> opened;
        UrlLauncher::setOpener([&](const QUrl& url) {
            opened << url;
            return true;
        });
        QCoro::waitFor(f.auth()->signInWithGoogle());
        QCoro::waitFor(f.auth()->signInWithGoogle()); // clicked twice
        QCOMPARE(opened.size(), 2);
        // opened.first() is used again further down. This equality is what lets the first
        // authorize URL still complete the sign-in after the second click.
        QCOMPARE(opened[1], opened[0]);
        QCOMPARE(f.authState(), AuthState::loading());

        // The capture starts before the forged link is handed over, so it catches the refusal line
        // logged during that exchange. The 15-second limits allow for the exchange's round trip.
        DebugConsoleCapture console;
        QVERIFY(f.client->handleDeepLink(
            QUrl(QStringLiteral("korvaneadmin://login-callback?code=3f1c2a9e-0000-4000-8000-00000000abcd"))));
        QVERIFY(waitUntil(
            [&] { return !console.withPrefix(QStringLiteral("[Auth] A sign-in code was refused")).isEmpty(); }, 15000));
        drainEvents();
        // Still loading, and still a pending browser sign-in after the refusal: the forged code
        // left the wait and its Cancel in place.
        QCOMPARE(f.authState(), AuthState::loading());
        QVERIFY(f.client->isBrowserSignInPending());

        QVERIFY(f.client->handleDeepLink(AuthFixture::followAuthorize(opened.first())));
        QVERIFY(waitUntil([&] { return f.authState().isAuthenticated(); }, 15000));
        QCOMPARE(f.authState().user()->email, QStringLiteral("google.admin@example.com"));
    }

    // An exchange that fails on the way (not a refusal of the code) ends the wait with the failure
    // instead of a spinner for good.
    void googleExchangeThatCannotReachTheServiceEndsTheWait_data()
    {
        QTest::addColumn<bool>("unavailable"); // answered 503, else the connection is dropped
        QTest::addColumn<QString>("start");
        // Row values work as follows. A dropped connection must give a message starting with
        // "Exception: ". The 503 row's message only has to be non-empty, since every string starts
        // with the empty prefix.
        QTest::newRow("connection dropped") << false << "Exception: ";
        QTest::newRow("service unavailable") << true << "";
    }
    void googleExchangeThatCannotReachTheServiceEndsTheWait()
    {
        QFETCH(bool, unavailable);
        QFETCH(QString, start);
        AuthFixture f;
        f.startClient();
        QUrl opened;
        UrlLauncher::setOpener([&](const QUrl& url) {
            opened = url;
            return true;
        });
        QCoro::waitFor(f.auth()->signInWithGoogle());
        const QUrl link = AuthFixture::followAuthorize(opened);
        // The fault is armed after followAuthorize. The authorize step therefore succeeds, and
        // only the code exchange inside handleDeepLink meets the fault.
        if (unavailable)
            f.emulator.failNextRequests(1);
        else
            f.emulator.dropNextConnections(5);
        QVERIFY(f.client->handleDeepLink(link));
        QVERIFY(waitUntil([&] { return f.authState().isError(); }, 15000));
        QVERIFY2(f.authState().errorMessage()->startsWith(start) && !f.authState().errorMessage()->isEmpty(),
                 qPrintable(*f.authState().errorMessage()));
    }

    void announcedChangesDecideByTheSession()
    {
        AuthFixture f;
        f.startClient();
        QCoro::waitFor(f.auth()->signInWithEmail(kAdminEmail, kAdminPassword));
        QVERIFY(f.authState().isAuthenticated());
        // Whatever the state, a sign-out announced by the client makes it unauthenticated.
        QCoro::waitFor(f.auth()->signInWithEmail(kAdminEmail, QStringLiteral("bad-password")));
        QVERIFY(f.authState().isError());
        // signOut is called on the client directly, past the notifier. The state changes only
        // through the client's announced event, so it is awaited with waitUntil.
        QCoro::waitFor(f.client->signOut());
        QVERIFY(waitUntil([&] { return f.authState().isUnauthenticated(); }));
        // And a sign-in announced by the client (not through the notifier) makes it authenticated.
        QCoro::waitFor(f.client->signInWithPassword(kAdminEmail, kAdminPassword));
        QVERIFY(waitUntil([&] { return f.authState().isAuthenticated(); }));
    }

    void refreshRefusedSignsOut()
    {
        TestClock clock;
        AuthFixture f;
        // The emulator's clock is replaced before the client starts. Advancing it an hour makes
        // the refresh due without real waiting.
        f.emulator.setClock(clock.source());
        f.startClient();
        QCoro::waitFor(f.auth()->signInWithEmail(kAdminEmail, kAdminPassword));
        QVERIFY(f.authState().isAuthenticated());
        // The service forgets every session: the client's own refresh, once due, is refused.
        f.emulator.endAllSessions();
        clock.advanceSeconds(3600);
        // The refresh is refused because the emulator ended every session. The notifier answers
        // with unauthenticated, not an error state.
        QVERIFY(waitUntil([&] { return f.authState().isUnauthenticated(); }, 10000));
    }

    // A sign-out whose request fails or never comes back still signs out on this machine, at once;
    // the failure goes to the debug console, never to the error view.
    void signOutWhoseRequestFailsStillSignsOut_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("line");
        // Each row pairs a fault name, matched by string in the test, with the start of the
        // debug-console line that fault must produce.
        QTest::newRow("dropped") << "drop"
                                 << "Sign out failed: Exception: Could not reach the authentication service";
        QTest::newRow("no answer") << "hang"
                                   << "Sign out failed: Exception: The authentication service did not answer within";
        QTest::newRow("server error") << "503"
                                      << "Sign out failed: AuthException(message: Service temporarily unavailable";
    }
    void signOutWhoseRequestFailsStillSignsOut()
    {
        QFETCH(QString, fault);
        QFETCH(QString, line);
        AuthFixture f;
        f.keepSessionFromEarlierRun();
        if (fault == QLatin1String("hang"))
            f.requestTimeoutMs = 300; // the request is waited out below
        f.startClient();
        QVERIFY(f.authState().isAuthenticated());
        if (fault == QLatin1String("drop"))
            f.emulator.dropNextConnections(100);
        else if (fault == QLatin1String("hang"))
            f.emulator.setDelay(60000); // past the client's request time-out
        else
            f.emulator.failNextRequests(100);
        DebugConsoleCapture console;
        QStringList seen;
        // The listener records every state published after it is attached. This allows the exact
        // sequence, loading then unauthenticated, to be compared below.
        auto sub = f.container->listen(authStateProvider,
                                       [&](const AuthState&, const AuthState& next) { seen << next.toString(); });
        // The request task is kept and awaited only later. The state must already be
        // unauthenticated, and the stored session gone, while the request is still failing or
        // hanging.
        auto request = f.auth()->signOut();
        QVERIFY(waitUntil([&] { return f.authState().isUnauthenticated(); }));
        QVERIFY(waitUntil([&] { return !f.store->contains(f.client->storageKey()); }));
        // The request ends (with its failure) without moving the state again.
        QCoro::waitFor(std::move(request));
        drainEvents(10);
        // There are exactly two transitions: the failure that arrives after unauthenticated
        // publishes no error state.
        QCOMPARE(seen, (QStringList{AuthState::loading().toString(), AuthState::unauthenticated().toString()}));
        QVERIFY2(!console.withPrefix(line).isEmpty(), qPrintable(console.lines().join('\n')));
        // The sign-in window is told the service may still hold the session.
        const std::optional<QString> notice = f.container->read(signOutNoticeProvider);
        QVERIFY(notice);
        QCOMPARE(*notice, AuthNotifier::signOutNoticeText());
        f.emulator.clearFaults();
    }

    // "Retry" on the error view: back to what the client's current session implies.
    void retryFollowsTheCurrentSession_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::newRow("no session") << false;
        QTest::newRow("session kept") << true;
    }
    void retryFollowsTheCurrentSession()
    {
        QFETCH(bool, kept);
        AuthFixture f;
        if (kept)
            f.keepSessionFromEarlierRun();
        f.startClient();
        // A refused sign-in leaves the session the client holds as it was.
        QCoro::waitFor(f.auth()->signInWithEmail(kAdminEmail, QStringLiteral("wrong-password")));
        QCOMPARE(f.authState(), AuthState::error(QStringLiteral("Invalid login credentials")));
        // retry sets the state synchronously from currentSession. It gives authenticated with that
        // session's user when one is held, and unauthenticated otherwise.
        f.auth()->retry();
        if (kept)
            QCOMPARE(f.authState(), AuthState::authenticated(f.client->currentSession()->user));
        else
            QCOMPARE(f.authState(), AuthState::unauthenticated());
    }

    // The service's refusal in the browser callback ends the wait with its description.
    void googleRefusedInTheBrowserEndsTheWait()
    {
        AuthFixture f;
        f.startClient();
        UrlLauncher::setOpener([](const QUrl&) { return true; });
        QCoro::waitFor(f.auth()->signInWithGoogle());
        QCOMPARE(f.authState(), AuthState::loading());
        // The callback carries error and error_description query items. The notifier shows the
        // description with its '+' signs read as spaces.
        QVERIFY(f.client->handleDeepLink(QUrl(QStringLiteral(
            "korvaneadmin://"
            "login-callback?error=access_denied&error_description=Email+link+is+invalid+or+has+expired"))));
        QVERIFY(waitUntil([&] { return f.authState().isError(); }));
        QCOMPARE(f.authState(), AuthState::error(QStringLiteral("Email link is invalid or has expired")));
    }

    void googleWaitCanBeCancelled()
    {
        AuthFixture f;
        f.startClient();
        UrlLauncher::setOpener([](const QUrl&) { return true; });
        QCoro::waitFor(f.auth()->signInWithGoogle());
        QVERIFY(f.client->isBrowserSignInPending());
        // Cancelling sets unauthenticated at once and clears the client's pending browser sign-in.
        f.auth()->cancelGoogleSignIn();
        QCOMPARE(f.authState(), AuthState::unauthenticated());
        QVERIFY(!f.client->isBrowserSignInPending());
        // Outside a browser sign-in it does nothing.
        QCoro::waitFor(f.auth()->signInWithEmail(kAdminEmail, kAdminPassword));
        // With no browser sign-in pending, the call leaves the authenticated state unchanged.
        f.auth()->cancelGoogleSignIn();
        QVERIFY(f.authState().isAuthenticated());
    }

    void signOutGoesThroughLoading()
    {
        AuthFixture f;
        f.keepSessionFromEarlierRun();
        f.startClient();
        QVERIFY(f.authState().isAuthenticated());
        // As with sign-in, loading must be set before signOut first suspends, since the task has
        // not been awaited yet.
        auto task = f.auth()->signOut();
        QCOMPARE(f.authState(), AuthState::loading());
        QCoro::waitFor(std::move(task));
        drainEvents();
        QCOMPARE(f.authState(), AuthState::unauthenticated());
        // The stored session may be removed or left as an empty value; either counts as signed
        // out.
        QVERIFY(!f.store->contains(f.client->storageKey()) || f.store->value(f.client->storageKey()).isEmpty());
    }

    void stateTextFormsAndEquality()
    {
        AuthUser u;
        u.id = QStringLiteral("42");
        u.email = kAdminEmail;
        // Every text form follows "AuthState.<kind>(...)", with named fields for error and
        // authenticated. The authenticated form embeds AuthUser::toString.
        QCOMPARE(AuthState::initial().toString(), QStringLiteral("AuthState.initial()"));
        QCOMPARE(AuthState::loading().toString(), QStringLiteral("AuthState.loading()"));
        QCOMPARE(AuthState::unauthenticated().toString(), QStringLiteral("AuthState.unauthenticated()"));
        QCOMPARE(AuthState::error(QStringLiteral("x")).toString(), QStringLiteral("AuthState.error(message: x)"));
        QCOMPARE(AuthState::authenticated(u).toString(),
                 QStringLiteral("AuthState.authenticated(user: ") + u.toString() + QStringLiteral(")"));
        QCOMPARE(AuthState::authenticated(u), AuthState::authenticated(u));
        // Equal states must hash equally for AuthState to work as a QHash key. Users differing
        // only in id, or errors differing only in message, compare unequal.
        QCOMPARE(qHash(AuthState::authenticated(u)), qHash(AuthState::authenticated(u)));
        AuthUser other = u;
        other.id = QStringLiteral("43");
        QVERIFY(!(AuthState::authenticated(u) == AuthState::authenticated(other)));
        QVERIFY(!(AuthState::error(QStringLiteral("a")) == AuthState::error(QStringLiteral("b"))));
        QVERIFY(!(AuthState::initial() == AuthState::loading()));
    }

    // ---- form submissions

    void loginSubmitCopiesTheServiceMessage()
    {
        AuthFixture f;
        f.startClient();
        // The empty subscription keeps the form provider alive. Without a listener, the container
        // disposes the form, as submissionOutlivesItsForm shows.
        auto sub = f.container->subscribe(loginFormProvider, [] {});
        auto form = f.container->readNotifier(loginFormProvider);
        form->setEmail(kAdminEmail);
        form->setPassword(QStringLiteral("wrong-password"));
        auto task = form->submit();
        // Submit sets isSubmitting and clears generalError before its first suspension.
        QVERIFY(form->state().isSubmitting);
        QCOMPARE(form->state().generalError, std::nullopt);
        QCoro::waitFor(std::move(task));
        QCOMPARE(form->state().isSubmitting, false);
        QCOMPARE(form->state().generalError, std::optional<QString>(QStringLiteral("Invalid login credentials")));

        // A new submission clears the message first, and success leaves none.
        form->setPassword(kAdminPassword);
        auto again = form->submit();
        // The new submission clears the previous message before its request goes out.
        QCOMPARE(form->state().generalError, std::nullopt);
        QCoro::waitFor(std::move(again));
        QCOMPARE(form->state().isSubmitting, false);
        QCOMPARE(form->state().generalError, std::nullopt);
        QVERIFY(f.authState().isAuthenticated());
    }

    void signupSubmitCopiesTheServiceMessage()
    {
        AuthFixture f;
        f.startClient();
        auto sub = f.container->subscribe(signupFormProvider, [] {});
        auto form = f.container->readNotifier(signupFormProvider);
        form->setFullName(QStringLiteral("Ada Admin"));
        form->setEmail(kAdminEmail); // already registered
        form->setPassword(QStringLiteral("Secret123"));
        form->setConfirmPassword(QStringLiteral("Secret123"));
        // Every field is valid and privacy is accepted, so the submission reaches the service. The
        // refusal comes back as generalError.
        form->togglePrivacyAcceptance();
        QCoro::waitFor(form->submit());
        QCOMPARE(form->state().isSubmitting, false);
        QCOMPARE(form->state().generalError, std::optional<QString>(QStringLiteral("User already registered")));
    }

    // The gate drops the sign-in window while the sign-in runs: the orphaned submission ends quietly.
    void submissionOutlivesItsForm()
    {
        AuthFixture f;
        f.startClient();
        // A 100 ms delay keeps the request in flight while the lambda's subscription goes out of
        // scope.
        f.emulator.setDelay(100);
        std::weak_ptr<LoginFormNotifier> weak;
        // The lambda's sub ends when the lambda returns, which leaves the form without listeners.
        // The returned task keeps running with the form.
        QCoro::Task<> task = [&] {
            auto sub = f.container->subscribe(loginFormProvider, [] {});
            auto form = f.container->readNotifier(loginFormProvider);
            weak = form;
            form->setEmail(kAdminEmail);
            form->setPassword(QStringLiteral("wrong-password"));
            return form->submit();
        }();
        // Its window is gone: the provider disposes the form.
        QVERIFY(waitUntil([&] { return !f.container->exists(loginFormProvider); }));
        // exists is false yet weak is alive, so only the submission's task still holds the form.
        QVERIFY(!weak.expired()); // kept by the running submission only
        QCoro::waitFor(std::move(task));
        // The orphaned submission still moves the shared AuthState to error with the service's
        // message.
        QCOMPARE(f.authState(), AuthState::error(QStringLiteral("Invalid login credentials")));
        // Once the task finishes, its hold ends and the form is freed.
        QVERIFY(weak.expired());
        // The next window starts from the start values.
        auto sub = f.container->subscribe(loginFormProvider, [] {});
        // A fresh subscription builds a new form, equal to a default-constructed LoginFormState.
        QCOMPARE(f.container->read(loginFormProvider), LoginFormState{});
    }

    // Closing the console mid-request, in start-up's order (container, then client): the form's and
    // the notifier's waits end inside the client's destructor and publish into nothing.
    void teardownMidRequestEndsEveryWait_data()
    {
        QTest::addColumn<bool>("signUp");
        QTest::newRow("sign-in") << false;
        QTest::newRow("sign-up") << true;
    }
    void teardownMidRequestEndsEveryWait()
    {
        QFETCH(bool, signUp);
        AuthFixture f;
        f.startClient();
        // The delay keeps the request pending through the whole teardown below.
        f.emulator.setDelay(600000); // answered long after the test
        // weak_ptr<void> can watch either form notifier type, whichever the row creates.
        std::weak_ptr<void> form;
        std::weak_ptr<AuthNotifier> auth = f.auth();
        QCoro::Task<> task = [&] {
            if (signUp) {
                auto n = f.container->readNotifier(signupFormProvider);
                form = n;
                n->setFullName(QStringLiteral("Ada Admin"));
                n->setEmail(QStringLiteral("new@korvane.app"));
                n->setPassword(QStringLiteral("Secret123"));
                n->setConfirmPassword(QStringLiteral("Secret123"));
                n->togglePrivacyAcceptance();
                return n->submit();
            }
            auto n = f.container->readNotifier(loginFormProvider);
            form = n;
            n->setEmail(kAdminEmail);
            n->setPassword(kAdminPassword);
            return n->submit();
        }();
        const QString path = signUp ? QStringLiteral("/signup") : QStringLiteral("/token");
        QVERIFY(waitUntil([&] { return f.emulator.requestCount(path) > 0; }));

        // Resetting the container alone does not end the task, because the client still holds the
        // pending request.
        f.container.reset();
        QVERIFY(!task.isReady());
        // Destroying the client ends its pending requests. That resumes and completes the waits,
        // and by then both notifiers are gone, as the expired checks show.
        f.client.reset();
        QVERIFY(task.isReady());
        QVERIFY(form.expired());
        QVERIFY(auth.expired());
        drainEvents();
    }
};

// The GUI-less main runs these tests with only the event loop, which the network and coroutine
// waits need.
QTEST_GUILESS_MAIN(AuthNotifierTest)
#include "auth_notifier_test.moc"
