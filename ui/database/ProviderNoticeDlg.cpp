/*
 * Builds the modal window that shows a provider error for a file that could not be opened, with a
 * hint and a link to the file-formats help topic. The constructor lays out the caption, message,
 * hint, link and OK/Cancel buttons, then registers the dialog as the provider-notice service. The
 * destructor unregisters it only while it is still the registered service. ShowNotice fills the
 * message label, resizes the window to fit and runs it modally with the focus on OK.
 */
#include "ui/database/ProviderNoticeDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/Dialogs.h"
#include "ui/common/Guarded.h"
#include "ui/common/HtmlHelp.h"
#include "ui/common/HyperLink.h"
#include "ui/common/QtText.h"

namespace tavrio {

TProviderNoticeDlg::TProviderNoticeDlg(QWidget* parent)
    : QDialog(parent), FMessage(new QLabel(this)), FLink(new THyperLink(this)) {
    setObjectName(QStringLiteral("ProviderNoticeDlg"));
    setWindowTitle(tr("Message"));
    setAccessibleName(tr("Message"));

    auto* caption = new QLabel(tr("Error Message: "), this);
    caption->setObjectName(QStringLiteral("lblErrorMessage"));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);

    FMessage->setObjectName(QStringLiteral("lblMessage"));
    FMessage->setWordWrap(true);
    FMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Plain text, so a provider message holding angle brackets or ampersands is shown as written
    // and not read as rich text.
    FMessage->setTextFormat(Qt::PlainText);
    FMessage->setAccessibleName(tr("Error Message"));
    FMessage->setMinimumWidth(380);
    FMessage->setStyleSheet(QStringLiteral("color: #b00000;"));

    auto* hint = new QLabel(
        tr("The file named above could not be opened by the program's built-in reader, for the "
           "reason given. Workbooks (*.xls, *.xlsx) and database files (*.mdb, *.accdb) need "
           "nothing else installed; which files are read, and what to do when one does not open:"),
        this);
    hint->setObjectName(QStringLiteral("lblHint"));
    hint->setWordWrap(true);

    FLink->setObjectName(QStringLiteral("lnkFileFormats"));
    FLink->setText(tr("File formats"));
    FLink->setAccessibleName(FLink->text());
    // The help topic is opened with this dialog as its parent.
    FLink->SetOnClick(Guarded(
        [this] { ShowHtmlHelp(this, HelpPath(QStringLiteral("/using/file-formats.html"))); }));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    FOk = buttons->button(QDialogButtonBox::Ok);
    FOk->setObjectName(QStringLiteral("btnOK"));
    FOk->setDefault(true);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    // Accessible names are taken after the texts are set, so they match the translated labels the
    // user sees.
    for (QAbstractButton* button : buttons->buttons()) {
        button->setAccessibleName(button->text());
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(FMessage);
    layout->addSpacing(8);
    layout->addWidget(hint);
    layout->addWidget(FLink);
    layout->addStretch(1);
    layout->addWidget(buttons);
    setSizeGripEnabled(false);

    // Registration comes last, once FMessage and FOk exist, because ShowNotice uses both.
    SetProviderNoticeService(this);
}

TProviderNoticeDlg::~TProviderNoticeDlg() {
    // Another notice dialog may have become the service since this one was made; clearing it
    // without this check would unregister that other dialog.
    if (&ProviderNoticeService() == this) {
        SetProviderNoticeService(nullptr);
    }
}

void TProviderNoticeDlg::ShowNotice(std::string_view text) {
    FMessage->setText(ToQString(text));
    // A screen reader reads the error with the label's name.
    FMessage->setAccessibleDescription(FMessage->text());
    // Called after the text is set, so the window's height follows the new message's wrapped
    // length.
    adjustSize();
    // Focus goes to OK before the modal loop starts, so Enter or Space closes the notice at once.
    FOk->setFocus();
    ExecModal(*this);
}

}  // namespace tavrio
