// The one instance of the project options.
#include "app/options.h"

AppOptions app_options;
