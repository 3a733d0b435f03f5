/*
 * Builds the developer tools page as three group boxes stacked in a scrolling column: data
 * generation, a danger zone and a fixed-height log panel, which build() redraws from
 * devLogsProvider. Each generator button passes a static body to runGenerator. runGenerator
 * disables the buttons, awaits the body against the database from databaseProvider, invalidates
 * the providers the body names, adds a developer log entry and shows a green or red status box.
 * The danger-zone buttons open confirm dialogs whose confirm action only logs and shows a snack
 * bar. A QPointer guards the UI steps that follow an await or run in a dialog callback, since the
 * page may be destroyed by then.
 */
#include "admin/features/devtools/dev_tools_screen.h"
#include "admin/ui/navigation/focus_parking.h"
#include "admin/ui/widgets/tinted_box.h"
#include "admin/ui/theme/theme_colours.h"

#include "admin/ui/theme/confirm_dialog.h"
#include "admin/ui/theme/material_icons.h"
#include "admin/ui/theme/snack_bar.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/ui/theme/win98_group_box.h"
#include "admin/ui/theme/win98_page_header.h"
#include "admin/ui/theme/win98_panel.h"
#include "admin/ui/widgets/flow_layout.h"
#include "admin/ui/widgets/colour_swatch.h"
#include "admin/ui/widgets/page_widgets.h"
#include "admin/ui/widgets/pill_label.h"
#include "core/database/database.h"
#include "core/providers/app_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QVBoxLayout>

namespace korvane {

using namespace theme_colours;

namespace {

// Maps a log level to its dot colour: "error" gives red, "warning" gives orange, and anything else
// gives blue, including "info" and unknown levels.
QColor levelColour(const QString& level)
{
    if (level == QLatin1String("error"))
        return kRed;
    if (level == QLatin1String("warning"))
        return kOrange;
    return kBlue;
}

// Formats only the time of day as zero-padded HH:MM:SS and drops the date. For example, 9:05:03
// becomes "09:05:03".
QString clockText(const DateTime& t)
{
    return QStringLiteral("%1:%2:%3")
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'));
}

// Used as the id of generated rows, so two calls within the same millisecond return the same text.
QString nowMillisText()
{
    return QString::number(DateTime::now().millisecondsSinceEpoch());
}

// The layout wraps the buttons onto new lines as the width shrinks and has no outer margin. Adding
// the buttons to the layout makes them children of the returned widget.
QWidget* flowRow(const QList<Win98Button*>& buttons)
{
    auto* w = new QWidget;
    auto* flow = new FlowLayout(w, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (Win98Button* b : buttons)
        flow->addWidget(b);
    return w;
}

} // namespace

// ---------------------------------------------------------------- data

const std::vector<TestExercise>& DevToolsScreen::_getExerciseData()
{
    // A function-local static, so the 20 rows are built once on first use and shared. The fields
    // follow TestExercise order (id, name, category, muscleGroup, equipment), so in the first row
    // "Chest" is the category and "chest" is the muscle group.
    static const std::vector<TestExercise> rows{
        {"bench_press", "Bench Press", "Chest", "chest", "barbell"},
        {"squat", "Squat", "Legs", "legs", "barbell"},
        {"deadlift", "Deadlift", "Back", "back", "barbell"},
        {"ohp", "Overhead Press", "Shoulders", "shoulders", "barbell"},
        {"row", "Barbell Row", "Back", "back", "barbell"},
        {"pullup", "Pull-up", "Back", "back", "bodyweight"},
        {"dip", "Dip", "Chest", "chest", "bodyweight"},
        {"curl", "Bicep Curl", "Arms", "arms", "dumbbell"},
        {"tricep_ext", "Tricep Extension", "Arms", "arms", "cable"},
        {"leg_press", "Leg Press", "Legs", "legs", "machine"},
        {"lat_pulldown", "Lat Pulldown", "Back", "back", "cable"},
        {"cable_fly", "Cable Fly", "Chest", "chest", "cable"},
        {"lateral_raise", "Lateral Raise", "Shoulders", "shoulders", "dumbbell"},
        {"face_pull", "Face Pull", "Shoulders", "shoulders", "cable"},
        {"leg_curl", "Leg Curl", "Legs", "legs", "machine"},
        {"leg_ext", "Leg Extension", "Legs", "legs", "machine"},
        {"calf_raise", "Calf Raise", "Legs", "legs", "machine"},
        {"plank", "Plank", "Core", "core", "bodyweight"},
        {"crunch", "Crunch", "Core", "core", "bodyweight"},
        {"russian_twist", "Russian Twist", "Core", "core", "bodyweight"},
    };
    return rows;
}

const QStringList& DevToolsScreen::testFirstNames()
{
    // userBody picks one of these at random. The name becomes "<name> Test" as the full name and,
    // lower-cased, the local part of the email.
    static const QStringList names{QStringLiteral("John"),  QStringLiteral("Jane"), QStringLiteral("Mike"),
                                   QStringLiteral("Sarah"), QStringLiteral("Alex"), QStringLiteral("Emma"),
                                   QStringLiteral("Chris"), QStringLiteral("Lisa")};
    return names;
}

// ---------------------------------------------------------------- page

DevToolsScreen::DevToolsScreen(ProviderContainer& container, QWidget* parent) : ConsumerWidget(container, parent)
{
    setObjectName(QStringLiteral("DevToolsScreen"));
    setSilverBackground(this);
    auto* outer = makeColumn(this);
    outer->addWidget(new Win98PageHeader(QStringLiteral("build"), QStringLiteral("Developer Tools")));

    // makeScrollBody sets body through its reference parameter, so it must run before body is used
    // below.
    QVBoxLayout* body = nullptr;
    outer->addWidget(makeScrollBody(body, 16, 16), 1);
    body->addWidget(_buildDataGeneration());
    body->addWidget(_buildDangerZone());
    body->addWidget(_buildLogs());
    body->addStretch(1);

    // Comes after all sections exist, because build() reaches showLogs, which dereferences
    // m_noLogs, m_logScroll and m_logColumn; those stay null until _buildLogs has run.
    rebuild();
}

DevToolsScreen::~DevToolsScreen() = default;

QWidget* DevToolsScreen::_buildDataGeneration()
{
    auto* content = new QWidget;
    auto* column = makeColumn(content, 12);
    column->addWidget(makeLabel(QStringLiteral("Generate test data for development:"), 12));

    auto* user =
        new Win98Button(QStringLiteral("Generate User"), [this] { _generateUser(); }, {QStringLiteral("person_add")});
    user->setObjectName(QStringLiteral("generateUserButton"));
    auto* exercises = new Win98Button(QStringLiteral("Generate 20 Exercises"), [this] { _generateExercises(); },
                                      {QStringLiteral("fitness_center")});
    exercises->setObjectName(QStringLiteral("generateExercisesButton"));
    auto* weight = new Win98Button(QStringLiteral("Generate 30 Days Weight"), [this] { _generateWeightData(); },
                                   {QStringLiteral("monitor_weight")});
    weight->setObjectName(QStringLiteral("generateWeightButton"));
    // Kept so setGenerating can disable and re-enable all three buttons together. Their common
    // parent is the flowRow widget created on the next line.
    m_generators = {user, exercises, weight};
    column->addWidget(flowRow(m_generators));

    auto* box = new TintedBox(withOpacity(kGreen, 0.2));
    box->setObjectName(QStringLiteral("generatorStatus"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    m_statusIcon = new QLabel;
    m_statusIcon->setFixedSize(16, 16);
    row->addWidget(m_statusIcon, 0, Qt::AlignTop);
    m_statusText = makeLabel(QString(), 12);
    m_statusText->setWordWrap(true);
    row->addWidget(m_statusText, 1);
    // The box starts hidden and is shown only when setStatus gets a value. setStatus casts
    // m_statusBox back to TintedBox, which holds because it is set here.
    m_statusBox = box;
    box->hide();
    column->addWidget(box);
    return new Win98GroupBox(QStringLiteral("Data Generation"), content);
}

QWidget* DevToolsScreen::_buildDangerZone()
{
    auto* box = new TintedBox(withOpacity(kRed, 0.1), kRed);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    auto* warning = new QHBoxLayout;
    warning->setSpacing(8);
    warning->addWidget(makeIconLabel(QStringLiteral("warning"), 18, kRed));
    warning->addWidget(makeLabel(QStringLiteral("These actions are destructive!"), 12, 700, kRed), 1);
    column->addLayout(warning);

    // Each danger-zone button only opens a confirm dialog. The word passed in goes into that
    // dialog's title and message and into the log text.
    auto* weights =
        new Win98Button(QStringLiteral("Clear Weight Data"), [this] { _showClearDialog(QStringLiteral("weights")); },
                        {QStringLiteral("monitor_weight"), true});
    weights->setObjectName(QStringLiteral("clearWeightsButton"));
    auto* exercises =
        new Win98Button(QStringLiteral("Clear Exercises"), [this] { _showClearDialog(QStringLiteral("exercises")); },
                        {QStringLiteral("fitness_center"), true});
    exercises->setObjectName(QStringLiteral("clearExercisesButton"));
    auto* reset = new Win98Button(QStringLiteral("RESET ALL DATA"), [this] { _showResetDialog(); },
                                  {QStringLiteral("delete_forever"), true});
    reset->setObjectName(QStringLiteral("resetAllButton"));
    column->addWidget(flowRow({weights, exercises, reset}));
    return new Win98GroupBox(QStringLiteral("DANGER ZONE"), box);
}

QWidget* DevToolsScreen::_buildLogs()
{
    auto* content = new QWidget;
    auto* column = makeColumn(content, 8);
    auto* top = new QHBoxLayout;
    top->addWidget(makeLabel(QStringLiteral("Recent activity:"), 12), 1);
    // Replaces the log with an empty list. build() reads devLogsProvider, so the panel then shows
    // "No logs yet".
    auto* clear =
        new Win98Button(QStringLiteral("Clear"), [this] { readNotifier(devLogsProvider)->setState(QList<DevLog>()); });
    clear->setObjectName(QStringLiteral("clearLogButton"));
    top->addWidget(clear);
    column->addLayout(top);

    auto* inner = new QWidget;
    auto* innerColumn = new QVBoxLayout(inner);
    innerColumn->setContentsMargins(0, 0, 0, 0);
    m_noLogs = makeLabel(QStringLiteral("No logs yet"), 12, 400, kGrey);
    m_noLogs->setAlignment(Qt::AlignCenter);
    innerColumn->addWidget(m_noLogs, 1);

    m_logList = new QWidget;
    // autoFillBackground is needed for the palette's Window colour to be painted, which gives the
    // list a white background.
    m_logList->setAutoFillBackground(true);
    QPalette pal = m_logList->palette();
    pal.setColor(QPalette::Window, QColor(Win98AdminTheme::white));
    m_logList->setPalette(pal);
    m_logColumn = makeColumn(m_logList, 4);
    // The trailing stretch keeps the rows packed at the top; showLogs inserts every row before it.
    m_logColumn->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_logList);
    m_logScroll = scroll;
    innerColumn->addWidget(scroll, 1);

    auto* panel = new Win98Panel(inner);
    panel->setObjectName(QStringLiteral("logPanel"));
    // The panel keeps a fixed 200 px height and never grows with the log; longer lists scroll
    // inside the QScrollArea.
    panel->setFixedHeight(200);
    column->addWidget(panel);
    return new Win98GroupBox(QStringLiteral("Developer Logs"), content);
}

void DevToolsScreen::build()
{
    showLogs(watch(devLogsProvider));
}

void DevToolsScreen::showLogs(const QList<DevLog>& logs)
{
    // Rows from the previous call are deleted and the list is rebuilt from scratch each time.
    // Deleting a widget also removes it from m_logColumn.
    for (QWidget* row : m_logRows)
        delete row;
    m_logRows.clear();
    m_noLogs->setVisible(logs.isEmpty());
    m_logScroll->setVisible(!logs.isEmpty());
    // Only the first shownLogEntries entries appear, in the list's own order. For example, 35 logs
    // give 20 rows, and 0 logs hide the scroll area and show "No logs yet".
    const qsizetype shown = std::min<qsizetype>(logs.size(), shownLogEntries);
    for (qsizetype i = 0; i < shown; ++i) {
        const DevLog& log = logs.at(i);
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("logRow"));
        // Stores the entry's level and message as dynamic properties, so they can be read back
        // from the widget without parsing its labels. The dot's colour is stored the same way.
        row->setProperty("level", log.level);
        row->setProperty("message", log.message);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto* dot = new ColourSwatch(levelColour(log.level), 8, ColourSwatch::Shape::Dot);
        dot->setObjectName(QStringLiteral("logDot"));
        dot->setProperty("colour", dot->colour());
        line->addWidget(dot, 0, Qt::AlignVCenter);
        // The timestamp is converted to local time before only its clock part is shown.
        auto* time = makeLabel(clockText(log.timestamp.toLocal()), 11, 400, kGrey);
        time->setObjectName(QStringLiteral("logTime"));
        time->setFont(monoFont(11));
        line->addWidget(time, 0, Qt::AlignTop);
        auto* message = makeLabel(log.message, 12);
        message->setObjectName(QStringLiteral("logMessage"));
        message->setWordWrap(true);
        line->addWidget(message, 1);
        // Inserting at count() - 1 places each row before the trailing stretch, so rows keep the
        // log's order from the top down.
        m_logColumn->insertWidget(m_logColumn->count() - 1, row);
        m_logRows << row;
    }
}

void DevToolsScreen::setGenerating(bool generating)
{
    m_generating = generating;
    // setEnabledKeepingFocus takes QWidget pointers, so the button list is copied into a
    // QList<QWidget*>.
    QList<QWidget*> generators;
    for (Win98Button* b : m_generators)
        generators << b;
    // The focus waits in the group while its buttons are disabled, never on the danger zone's
    // "Clear Weight Data", the next Tab stop.
    if (!generators.isEmpty())
        setEnabledKeepingFocus(generators, !generating, generators.front()->parentWidget());
}

void DevToolsScreen::setStatus(std::optional<QString> status)
{
    m_status = std::move(status);
    if (!m_status) {
        m_statusBox->hide();
        return;
    }
    // Errors are detected by prefix only. runGenerator's failure status starts with "Error: ", so
    // it turns red with the error icon. Every other message stays green, including "No users
    // found...".
    const bool error = m_status->startsWith(QStringLiteral("Error"));
    const QColor colour = error ? kRed : kGreen;
    // The tint is recoloured for each message: 20% red or 20% green.
    static_cast<TintedBox*>(m_statusBox)->setColours(withOpacity(colour, 0.2));
    m_statusIcon->setPixmap(
        materialPixmap(error ? QStringLiteral("error") : QStringLiteral("check_circle"), 16, colour));
    m_statusIcon->setProperty("icon", error ? QStringLiteral("error") : QStringLiteral("check_circle"));
    m_statusText->setText(*m_status);
    m_statusBox->show();
}

// ---------------------------------------------------------------- generators

QCoro::Task<> DevToolsScreen::runGenerator(Body body, QString failureText)
{
    // The container and the database outlive the page; the page may not.
    QPointer<DevToolsScreen> self(this);
    // The container and the database are taken before the first await, so they remain usable after
    // the page is gone. The shared_ptr keeps the database alive for the whole run.
    ProviderContainer& c = container();
    const std::shared_ptr<AppDatabase> db = c.read(databaseProvider);
    // The buttons are disabled and the old status cleared before the body starts, so these buttons
    // cannot start an overlapping run.
    setGenerating(true);
    setStatus(std::nullopt);

    std::optional<QString> status;
    try {
        const Outcome outcome = co_await body(*db);
        // A body that wrote nothing, such as weightBody with no users, neither invalidates
        // providers nor logs. Its message still becomes the status.
        if (outcome.wrote) {
            // Marks each provider the body listed as stale, so readers of, for example,
            // allUsersProvider and systemStatsProvider see the new rows.
            for (const state::ProviderBase* p : outcome.invalidated)
                c.invalidate(*p);
            addDevLog(c, QStringLiteral("info"), outcome.message);
        }
        status = outcome.message;
    } catch (...) {
        // Exceptions of any type end up here as text. The log gets failureText plus the cause, for
        // example "Failed to create user: <cause>", and the status gets "Error: " plus the cause.
        // Providers are not invalidated, even when the body wrote some rows before it threw.
        const QString cause = errorText(std::current_exception());
        addDevLog(c, QStringLiteral("error"), failureText + cause);
        status = QStringLiteral("Error: ") + cause;
    }
    // The page may have been destroyed during the await. In that case the log entry and
    // invalidations have already happened and the UI is left alone.
    if (!self)
        co_return;
    self->setStatus(status);
    self->setGenerating(false);
}

QCoro::Task<DevToolsScreen::Outcome> DevToolsScreen::userBody(AppDatabase& db)
{
    // The id is the current millisecond count, so two users created within the same millisecond
    // would share an id.
    const QString id = nowMillisText();
    QRandomGenerator rng = QRandomGenerator::securelySeeded();
    // bounded(n) returns a value from 0 to n-1, so each of the eight names is equally likely.
    const QString name = testFirstNames().at(int(rng.bounded(quint32(testFirstNames().size()))));
    // The onboarding flag is a coin flip: bounded(2) returns 0 or 1.
    const bool onboarded = rng.bounded(2u) == 1;
    // Companions are built before the await: temporaries in an awaited expression are not safe
    // with this compiler.
    UserProfilesCompanion fields;
    fields.email = std::optional<QString>(name.toLower() + QStringLiteral("@") + QString::fromLatin1(testEmailDomain));
    fields.fullName = std::optional<QString>(name + QStringLiteral(" Test"));
    fields.accountType = QStringLiteral("solo");
    fields.onboardingComplete = onboarded;
    const UserProfilesCompanion row = UserProfilesCompanion::insert(id, fields);
    co_await db.insert(db.userProfiles(), row);
    co_return Outcome{QStringLiteral("Created user: ") + name + QStringLiteral(" Test"),
                      true,
                      {&allUsersProvider, &systemStatsProvider}};
}

QCoro::Task<DevToolsScreen::Outcome> DevToolsScreen::exercisesBody(AppDatabase& db)
{
    int count = 0;
    // Inserts are awaited one at a time. If one throws, the rows before it stay, count is never
    // reported, and runGenerator shows the error instead.
    for (const TestExercise& e : _getExerciseData()) {
        // One plain insert each: an existing id fails it, and the rows before it stay.
        ExercisesCompanion fields;
        fields.category = std::optional<QString>(QString::fromLatin1(e.category));
        fields.equipment = std::optional<QString>(QString::fromLatin1(e.equipment));
        const ExercisesCompanion row = ExercisesCompanion::insert(
            QString::fromLatin1(e.id), QString::fromLatin1(e.name), QString::fromLatin1(e.muscleGroup), fields);
        co_await db.insert(db.exercises(), row);
        ++count;
    }
    co_return Outcome{
        QStringLiteral("Created %1 exercises").arg(count), true, {&allExercisesProvider, &systemStatsProvider}};
}

QCoro::Task<DevToolsScreen::Outcome> DevToolsScreen::weightBody(AppDatabase& db)
{
    // Only the first profile returned by getAllUsers receives the entries.
    const std::vector<UserProfile> users = co_await db.getAllUsers();
    if (users.empty())
        co_return Outcome{QStringLiteral("No users found. Create a user first."), false, {}};
    const UserProfile& profile = users.front();
    QRandomGenerator rng = QRandomGenerator::securelySeeded();
    // The start weight is uniform in [75, 85). Each day adds a step in [-0.25, 0.25); for example,
    // a draw of 0.7 adds 0.1.
    double weight = 75.0 + 10.0 * rng.generateDouble();
    int count = 0;
    // n runs from 30 down to 0, which gives 31 entries, oldest first, from 30 days ago up to
    // today.
    for (int n = 30; n >= 0; --n) {
        const DateTime date = DateTime::now().addDays(-n);
        weight += (rng.generateDouble() - 0.5) * 0.5;
        // The id is the millisecond text plus "_" plus n, for example "<millis>_30". Entries from
        // one run therefore differ by suffix even when they share a millisecond.
        const QString id = nowMillisText() + QStringLiteral("_") + QString::number(n);
        const WeightEntriesCompanion row = WeightEntriesCompanion::insert(id, profile.id, weight, date);
        co_await db.insert(db.weightEntries(), row);
        ++count;
    }
    // A profile without fullName appears as "null" in the message.
    co_return Outcome{QStringLiteral("Created %1 weight entries for %2")
                          .arg(count)
                          .arg(profile.fullName.value_or(QStringLiteral("null"))),
                      true,
                      {&allWeightEntriesProvider, &systemStatsProvider}};
}

QCoro::Task<> DevToolsScreen::_generateUser()
{
    // Passes the static body as the Body callback. The second argument prefixes the log text if
    // the body throws.
    return runGenerator(userBody, QStringLiteral("Failed to create user: "));
}

QCoro::Task<> DevToolsScreen::_generateExercises()
{
    return runGenerator(exercisesBody, QStringLiteral("Failed to create exercises: "));
}

QCoro::Task<> DevToolsScreen::_generateWeightData()
{
    return runGenerator(weightBody, QStringLiteral("Failed to create weight data: "));
}

// ---------------------------------------------------------------- danger zone

ConfirmDialog* DevToolsScreen::_showClearDialog(const QString& word)
{
    QPointer<DevToolsScreen> self(this);
    ProviderContainer& c = container();
    // The callback captures the container by reference, which outlives the page, and the page
    // through a QPointer. It therefore still logs after the page is gone but shows the snack bar
    // only while the page exists.
    ConfirmDialog* dialog = ConfirmDialog::ask(
        this,
        {.title = QStringLiteral("Clear ") + word + QStringLiteral("?"),
         .message = QStringLiteral("Permanently delete all ") + word + QStringLiteral(". Cannot be undone."),
         .confirmLabel = QStringLiteral("Clear"),
         .destructive = true,
         .silver = true},
        [self, &c, word] {
            // Reports only: nothing is deleted.
            const QString text = QStringLiteral("Cleared all ") + word;
            // The entry is logged at "warning" level, so its dot is orange.
            addDevLog(c, QStringLiteral("warning"), text);
            if (self)
                showSnackBar(self, text + DevToolsScreen::nothingDeletedNote, SnackBarKind::Warning);
        });
    dialog->setObjectName(QStringLiteral("clearDialog"));
    return dialog;
}

ConfirmDialog* DevToolsScreen::_showResetDialog()
{
    QPointer<DevToolsScreen> self(this);
    ProviderContainer& c = container();
    ConfirmDialog* dialog = ConfirmDialog::ask(
        this,
        {.title = QStringLiteral("RESET ALL DATA?"),
         .message = QStringLiteral("This will delete ALL data including users, photos, workouts. CANNOT BE UNDONE!"),
         .confirmLabel = QStringLiteral("RESET EVERYTHING"),
         .destructive = true,
         .silver = true},
        [self, &c] {
            // The entry is logged at "error" level, so its dot is red. The snack bar uses the
            // Error kind to match.
            addDevLog(c, QStringLiteral("error"), QStringLiteral("RESET ALL DATA executed"));
            if (self)
                showSnackBar(self, QStringLiteral("All data reset") + DevToolsScreen::nothingDeletedNote,
                             SnackBarKind::Error);
        });
    dialog->setObjectName(QStringLiteral("resetDialog"));
    return dialog;
}

} // namespace korvane
