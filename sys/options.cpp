// The one instance of the project options.
#include "sys/options.h"

AppOptions app_options;
