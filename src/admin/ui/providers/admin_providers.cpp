#include "admin/ui/providers/admin_providers.h"
