#pragma once

#include <QIcon>
#include <functional>

namespace tavrio {

// An icon whose image is made by `make` the first time it is asked for a size, a pixmap or a
// name, so a window that is never painted (an unattended run) loads no image or theme for it.
// It reports itself as not null before it is made: `make` must give a non-null icon.
QIcon DeferredIcon(std::function<QIcon()> make);

}  // namespace tavrio
