/*
 * Wraps a maker function in a QIcon whose engine calls it on first use and keeps what it returns.
 * Every engine copy shares one TShared, so the maker runs once however many widgets hold the icon,
 * and each later paint, pixmap or size query reads the kept icon. Until the maker has run, isNull
 * reports false.
 */
#include "ui/shell/DeferredIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <memory>
#include <utility>

namespace tavrio {

namespace {

// Copies share the made icon, so an icon copied into several widgets is made once.
class TDeferredIconEngine : public QIconEngine {
public:
    struct TShared {
        std::function<QIcon()> Make;
        QIcon Icon;
        bool Made = false;
    };

    explicit TDeferredIconEngine(std::shared_ptr<TShared> shared) : FShared(std::move(shared)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // The scale goes through as the device pixel ratio of QIcon::pixmap.
        return Icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    QString iconName() override { return Icon().name(); }
    // False before the first use, so a null icon from the maker only shows after it has run.
    bool isNull() override { return FShared->Made && FShared->Icon.isNull(); }
    QString key() const override { return QStringLiteral("TDeferredIconEngine"); }
    QIconEngine* clone() const override { return new TDeferredIconEngine(FShared); }

private:
    // Made is set before the call, and exchange leaves Make empty so the maker's captures are
    // released after its one call.
    const QIcon& Icon() {
        if (!FShared->Made) {
            FShared->Made = true;
            FShared->Icon = std::exchange(FShared->Make, nullptr)();
        }
        return FShared->Icon;
    }

    std::shared_ptr<TShared> FShared;
};

}  // namespace

QIcon DeferredIcon(std::function<QIcon()> make) {
    auto shared = std::make_shared<TDeferredIconEngine::TShared>();
    shared->Make = std::move(make);
    return QIcon(new TDeferredIconEngine(std::move(shared)));
}

}  // namespace tavrio
