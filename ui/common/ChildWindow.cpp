/*
 * Holds the window-class registry, made on first use, and the host pointer, which stays nullptr
 * until SetChildWindowHost sets it.
 */
#include "ui/common/ChildWindow.h"

namespace tavrio {

namespace {
TChildWindowHost* gHost = nullptr;
}

TChildWindowClasses& ChildWindowClasses() {
    static TChildWindowClasses classes;
    return classes;
}

TChildWindowHost* ChildWindowHost() {
    return gHost;
}

void SetChildWindowHost(TChildWindowHost* host) {
    gHost = host;
}

}  // namespace tavrio
