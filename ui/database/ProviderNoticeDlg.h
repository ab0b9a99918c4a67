#pragma once

#include <QDialog>

#include "platform/UiServices.h"

class QLabel;
class QPushButton;

namespace tavrio {

class THyperLink;

// The provider notice: the error of a file that could not be opened, what that means here (the
// program reads its files itself) and a link to the help topic on file formats. Made once at
// start-up and kept for the program's run; it installs itself as the provider-notice service while
// it exists.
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
    QPushButton* FOk = nullptr;
};

}  // namespace tavrio
