#include "database/CaKytDatabase.h"
