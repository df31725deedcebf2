/*
 * Builds a small modal dialog that returns one line of text. The static helpers construct it, call
 * Startup to create and connect the widgets, run it, and read the edit line only when it closed
 * with result 1. OK and Return both end in done(1), Cancel in done(0). Startup has to succeed
 * before the dialog is run, since the constructor creates no widgets and leaves m_pEditBox null.
 * The std::string forms convert their text and forward to the QString forms.
 */
#include "kit/CTextEntryDlg.h"

#include "kit/CButtonsCancel.h"
#include "kit/CButtonsOK.h"
#include "kit/CEditBox.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutPadding.h"
#include "kit/CZarimGridLayoutSpacer.h"
#include "kit/ZarimText.h"
#include "kit/ZarimTextFit.h"

#include <QLabel>

namespace {

QWidget* Padding()
{
    return new CZarimGridLayoutPadding(nullptr, 10, 10);
}

} // namespace

CTextEntryDlg::CTextEntryDlg(QWidget* parent, IZarimSettings& settings, std::string& title,
                             std::string& prompt, std::string& initialText)
    : CTextEntryDlg(parent, settings, title, prompt, ZarimText(initialText.c_str()))
{
}

CTextEntryDlg::CTextEntryDlg(QWidget* parent, IZarimSettings& settings, const std::string& title,
                             const std::string& prompt, const QString& initialText)
    : CZarimDlg(parent,
                Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint, "TE",
                settings)
    , m_pEditBox(nullptr)
    , m_qstrText(initialText)
    , m_strPrompt(prompt)
{
    setWindowTitle(ZarimText(title.c_str()));
}

bool CTextEntryDlg::Startup()
{
    auto* main = new CZarimGridLayout(this);
    // The inner layouts start without a parent; addLayout below hands them to the main layout,
    // which then owns them.
    auto* text = new CZarimGridLayout(nullptr);
    auto* buttons = new CZarimGridLayout(nullptr);

    auto* label = new QLabel(ZarimText(m_strPrompt.c_str()));
    // By default QLabel guesses the format, so a prompt that looks like markup would be shown as
    // rich text instead of literally.
    label->setTextFormat(Qt::PlainText);
    m_pEditBox = new CEditBox(nullptr, QPoint(0, 0), "");
    auto* ok = new CButtonsOK(nullptr);
    auto* cancel = new CButtonsCancel(nullptr);
    // Return belongs to the edit line: no button takes it as the dialog's default.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);

    text->addWidget(Padding(), 0, 0);
    text->addWidget(label, 0, 1);
    text->addWidget(Padding(), 0, 2);
    text->addWidget(Padding(), 1, 0);
    text->addWidget(m_pEditBox, 1, 1);
    text->addWidget(Padding(), 1, 2);

    buttons->addWidget(Padding(), 0, 0);
    buttons->addWidget(ok, 0, 1);
    buttons->addWidget(Padding(), 0, 2);
    buttons->addWidget(new CZarimGridLayoutSpacer(nullptr, 0, false), 0, 3);
    buttons->addWidget(cancel, 0, 4);
    buttons->addWidget(Padding(), 0, 5);

    main->addWidget(Padding(), 0, 0);
    main->addLayout(text, 1, 0);
    main->addWidget(Padding(), 2, 0);
    main->addLayout(buttons, 3, 0);
    main->addWidget(Padding(), 4, 0);

    if (!m_pEditBox->Startup())
        return false;
    const bool connected =
        connect(ok, &CButtonsOK::itemOkButtonPressed, this, &CTextEntryDlg::slotOkButtonPressed) &&
        connect(m_pEditBox, &QLineEdit::returnPressed, this,
                &CTextEntryDlg::slotOkButtonPressed) &&
        connect(cancel, &CButtonsCancel::itemCancelButtonPressed, this,
                &CTextEntryDlg::slotCancelButtonPressed);
    if (!connected)
        return false;

    // Filled before selectAll, so that the selection covers the initial text and the first key
    // typed replaces it.
    m_pEditBox->setText(m_qstrText);
    m_pEditBox->selectAll();
    // A prompt shorter than the title would leave the frame too narrow to show the title.
    const int shortfall = ZarimTitleNeeds(*this) - main->sizeHint().width();
    // Widening the edit line widens the whole layout. If the title needs 260 pixels and the layout
    // asks for 200, the shortfall is 60 and the edit line's minimum becomes its own hint plus 60.
    if (shortfall > 0)
        m_pEditBox->setMinimumWidth(m_pEditBox->sizeHint().width() + shortfall);
    // Holds the dialog at the layout's size hint, so the user cannot resize it and the width
    // gained above stays.
    main->setSizeConstraint(QLayout::SetFixedSize);
    return true;
}

std::string CTextEntryDlg::GetText() const
{
    return ZarimString(GetUnicodeText());
}

QString CTextEntryDlg::GetUnicodeText() const
{
    return m_pEditBox ? m_pEditBox->text() : QString();
}

std::string CTextEntryDlg::getText(QWidget* parent, IZarimSettings& settings, std::string& title,
                                   std::string& prompt, std::string& initialText)
{
    return ZarimString(getUnicodeText(parent, settings, title, prompt,
                                      ZarimText(initialText.c_str())));
}

QString CTextEntryDlg::getUnicodeText(QWidget* parent, IZarimSettings& settings,
                                      const std::string& title, const std::string& prompt,
                                      const QString& initialText)
{
    CTextEntryDlg dialog(parent, settings, title, prompt, initialText);
    if (!dialog.Startup())
        return QString();
    // A caller cannot tell a cancelled dialog from an accepted empty line: both give an empty
    // string.
    if (dialog.exec() != 1)
        return QString();
    return dialog.GetUnicodeText();
}

void CTextEntryDlg::slotOkButtonPressed()
{
    done(1);
}

void CTextEntryDlg::slotCancelButtonPressed()
{
    done(0);
}
