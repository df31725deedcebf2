#pragma once

#include "render/CColorIoControl.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

class QTemporaryDir;
class QWidget;
class RUZOrAvaruziVazoridu;

// The render settings' backplate in the renderer's linear space: converts the project's
// backplate from its colour profile to the scene-linear role, once per (file, colour space),
// into an OpenEXR file the renderer loads instead. The conversion runs on Qt's global thread
// pool while the GUI thread waits behind a busy dialog. Converted files live in one private
// folder (mode 0700) that goes, with every file in it, when this object goes.
class CBackplateConversion : public QObject
{
    Q_OBJECT

public:
    // One conversion, run on a pool thread.
    class CImageConversionChunk
    {
    public:
        CImageConversionChunk(CColorIoControl::ProcessorPtr processor, std::string source,
                              std::string destination);

        static void ProcessImageConversionChunk(CImageConversionChunk* chunk);

        CColorIoControl::ProcessorPtr m_pProcessor;
        std::string m_strSource;
        std::string m_strDestination;
        bool m_bResult = false;
        // Why the picture could not be read, when it could not.
        std::string m_strError;
    };

    // dialogParent: the window the busy dialog belongs to; messageParent: the widget the
    // failure message stands on.
    CBackplateConversion(QWidget* dialogParent, QWidget* messageParent);
    ~CBackplateConversion() override;
    CBackplateConversion(const CBackplateConversion&) = delete;
    CBackplateConversion& operator=(const CBackplateConversion&) = delete;

    // Brings the project's corrected backplate up to date for the colour space the user chose
    // (empty: none, a plain copy). Nothing happens outside background mode 2 or when the pair
    // (file, colour space) was converted last and the project still names its file. A failure
    // clears the corrected path (the renderer then loads the original) and the last pair,
    // removes the partial file and says "Conversion Failed!".
    void UpdateColourCorrectedBackgroundImage(RUZOrAvaruziVazoridu& project,
                                              const std::string& colourSpace);

    // Runs one conversion on the global thread pool; the GUI thread keeps handling timers,
    // paints and queued signals (not user input) until it ends.
    static bool DoAsyncColorConversionWithProgressDlg(
        const CColorIoControl::ProcessorPtr& processor, const std::string& source,
        const std::string& destination, std::string* why = nullptr);

    // The private folder (empty before the first conversion) and every file name produced.
    QString GetFolder() const;
    const QStringList& GetTemporaryFiles() const { return m_lstTemporaryFiles; }

protected:
    // Escape on the busy dialog does nothing.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The converted file's path for the project's backplate; empty when no private folder
    // can be made.
    QString NextFileName(const QString& backplate, bool sameSource, const QString& previous);
    // The conversion from the colour space to scene-linear; empty, with error saying why, when
    // the configuration has none.
    static CColorIoControl::ProcessorPtr BuildProcessor(const std::string& colourSpace,
                                                        std::string& error);

    QWidget* m_pDialogParent;
    QWidget* m_pMessageParent;
    std::unique_ptr<QTemporaryDir> m_pFolder;
    QStringList m_lstTemporaryFiles;
    std::string m_strLastConvertedPath;
    std::string m_strLastConvertedColourSpace;
};
