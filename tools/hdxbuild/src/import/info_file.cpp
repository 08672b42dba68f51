#include "import/text_markup.h"
