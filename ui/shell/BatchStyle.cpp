/*
 * Gives a windowless run a proxy of the platform style whose standard icons are all backed by
 * TBlankIconEngine. That engine paints nothing and hands out fully transparent pixmaps of exactly
 * the size asked for, so widgets keep their sizes without any image being read.
 */
#include "ui/shell/BatchStyle.h"

#include <QIconEngine>
#include <QPixmap>

namespace tavrio {

namespace {

class TBlankIconEngine : public QIconEngine {
public:
    void paint(QPainter*, const QRect&, QIcon::Mode, QIcon::State) override {}
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        QPixmap blank(size);
        blank.fill(Qt::transparent);
        return blank;
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    // Not null, so widgets treat the icon as present and size themselves as they would with a real
    // one.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("TBlankIconEngine"); }
    // The engine has no state, so a clone is simply a new one.
    QIconEngine* clone() const override { return new TBlankIconEngine; }
};

}  // namespace

TBatchStyle::TBatchStyle() {
    setObjectName(QStringLiteral("BatchStyle"));
}

QIcon TBatchStyle::standardIcon(StandardPixmap, const QStyleOption*, const QWidget*) const {
    return QIcon(new TBlankIconEngine);
}

}  // namespace tavrio
