#pragma once

#include "kit/CZarimDlg.h"

#include <QString>

#include <string>

class CEditBox;

// Asks for one line of text: a prompt, an edit line pre-filled and pre-selected, OK and Cancel.
// Its position is remembered under "TE".
class CTextEntryDlg : public CZarimDlg
{
    Q_OBJECT

public:
    CTextEntryDlg(QWidget* parent, IZarimSettings& settings, std::string& title,
                  std::string& prompt, std::string& initialText);
    // The initial text in full Unicode.
    CTextEntryDlg(QWidget* parent, IZarimSettings& settings, const std::string& title,
                  const std::string& prompt, const QString& initialText);

    bool Startup();
    // The edit line's text; empty when there is no edit line.
    std::string GetText() const;
    QString GetUnicodeText() const;

    // Runs the dialog modally: the entered text, or empty when cancelled or not built.
    static std::string getText(QWidget* parent, IZarimSettings& settings, std::string& title,
                               std::string& prompt, std::string& initialText);
    static QString getUnicodeText(QWidget* parent, IZarimSettings& settings,
                                  const std::string& title, const std::string& prompt,
                                  const QString& initialText);

public slots:
    void slotOkButtonPressed();
    void slotCancelButtonPressed();

private:
    CEditBox* m_pEditBox;
    QString m_qstrText;
    std::string m_strPrompt;
};
