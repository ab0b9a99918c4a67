#include "platform/RegionalSettings.h"

namespace tavrio {

TRegionalSettings TRegionalSettings::FromLocale() { return EnUS(); }

}  // namespace tavrio
