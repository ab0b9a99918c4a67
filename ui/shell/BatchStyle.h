#pragma once

#include <QProxyStyle>

namespace tavrio {

// The application style of an unattended run: the platform's own style, except that its
// standard icons (the browse buttons' folders, the sub-windows' title bar buttons) are blank
// images of the size asked for. Such a run shows no window, so it reads no image and loads no
// image plugin for icons nobody sees. Install it before the first widget is made.
class TBatchStyle : public QProxyStyle {
    Q_OBJECT

public:
    TBatchStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                       const QWidget* widget) const override;
};

}  // namespace tavrio
