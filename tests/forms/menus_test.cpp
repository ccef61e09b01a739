#include "test_forms.h"
