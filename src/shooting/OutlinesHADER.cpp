#include "shooting/OutlinesHADER.h"

namespace hunter {

// Not yet attached, so this only records the setting; the renderer reads it from the first frame.
OutlinesHADER::OutlinesHADER() { setEnabled(false); }

}  // namespace hunter
