#include "providers/app_providers.h"
