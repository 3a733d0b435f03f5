#include "core/providers/admin_providers.h"
