#pragma once

#include <QDialog>

#include "platform/UiServices.h"

class QLabel;

namespace tavrio {

class THyperLink;

// The provider notice: a provider's error text with the hint to install the provider's
// redistributable and a link to its download page. Made once at start-up and kept for the
// program's run; it installs itself as the provider-notice service while it exists.
class TProviderNoticeDlg : public QDialog, public TProviderNotice {
    Q_OBJECT

public:
    explicit TProviderNoticeDlg(QWidget* parent = nullptr);
    ~TProviderNoticeDlg() override;

    // Fills lblMessage and shows the window modally.
    void ShowNotice(std::string_view text) override;
    QLabel* lblMessage() const { return FMessage; }

private:
    QLabel* FMessage;
    THyperLink* FLink;
};

// The download page behind the notice's "Data Connectivity Components" link.
inline constexpr const char* kProviderDownloadUrl = "https://www.sqlite.org/download.html";

}  // namespace tavrio
