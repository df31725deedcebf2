/*
 * Offers to turn a large picture that is not mip-mapped into a tiled, mip-mapped texture before it
 * is used. PerformConversionIfNeeded is the way through: it reads the header, asks the user in the
 * modal dialog, then has DoConversion run ConvertFile on a worker thread while a local event loop
 * keeps the progress window painted. The slots pass the user's choice back through the dialog's
 * result, m_strOutputFile and m_bLatLong. ConvertFile writes under a temporary name and renames at
 * the end, so the chosen output name gets only a finished texture.
 */
#include "dialogs/CImageConversionHelperDlg.h"

#include "kit/CFileHelper.h"
#include "kit/CHostRequestHold.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutPadding.h"
#include "kit/CZarimGridLayoutSpacer.h"
#include "kit/CZarimPushButton.h"
#include "render/CMipTextureWriter.h"
#include "pictures/CPictureDecoder.h"

#include <OpenImageIO/imagebufalgo.h>
#include <OpenImageIO/imageio.h>

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QLabel>
#include <QList>
#include <QMessageBox>
#include <QProgressDialog>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include <unistd.h>

namespace {

QString Utf8(const std::string& text)
{
    return QString::fromUtf8(text.c_str(), static_cast<int>(text.size()));
}

QString FileNameOf(const std::string& path)
{
    return QFileInfo(Utf8(path)).fileName();
}

// Reads the file's header through the decoder process; false with a debug line when it cannot.
bool OpenHeader(CPictureHeader& header, const std::string& file)
{
    std::string error;
    if (CPictureDecoder::ReadHeader(file, header, error))
        return true;
    qDebug().noquote() << QString("Failed to load image: %1 [%2]").arg(Utf8(file), Utf8(error));
    return false;
}

// A name beside the output that no other file has; the file is created empty to hold the name.
std::string ReserveTemporaryName(const std::string& output)
{
    // mkstemp replaces the six X characters in place, so the pattern must be a writable string
    // ending in them. For "sky.tx" the result is "sky.tx.partial-" and six characters. An empty
    // return means that no file was created.
    std::string pattern = output + ".partial-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        return std::string();
    // Only the name is needed from here on; the writer gets the path, not this descriptor.
    close(fd);
    return pattern;
}

// Both names lead to one file (a link, or another spelling of the same path).
bool IsSameFile(const std::string& first, const std::string& second)
{
    // Equal text counts as the same file even when nothing exists there, which the file system
    // check below cannot tell.
    if (first == second)
        return true;
    std::error_code error;
    // An output that does not exist yet has no file to compare, so it counts as different; the
    // error code overload keeps that from throwing.
    return std::filesystem::equivalent(first, second, error) && !error;
}

} // namespace

CImageConversionHelperDlg::CImageConversionChunk::CImageConversionChunk(const std::string& source,
                                                                        const std::string& output,
                                                                        bool latLong)
    : m_strSourceFile(source), m_strOutputFile(output), m_bLatLong(latLong), m_bSucceeded(false)
{
}

// Runs on a thread pool thread and touches nothing but its chunk. The result and the error text
// stay in the chunk until DoConversion has waited for the end and reads them.
void CImageConversionHelperDlg::CImageConversionChunk::ProcessImageConversionChunk(
    CImageConversionChunk* chunk)
{
    if (!chunk)
        return;
    chunk->m_bSucceeded = ConvertFile(chunk->m_strSourceFile, chunk->m_bLatLong,
                                      chunk->m_strOutputFile, &chunk->m_strError);
}

CImageConversionHelperDlg::CImageConversionHelperDlg(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_bLatLong(false)
{
}

// True means that output holds a path to go on with: the source itself or the new texture. False
// means that the user cancelled, the dialog could not be built or the conversion failed; output
// then still names the source.
bool CImageConversionHelperDlg::PerformConversionIfNeeded(QWidget* parent,
                                                          const std::string& source,
                                                          std::string& output)
{
    output = source;
    bool opened = false;
    // A file whose header cannot be read also goes back unchanged with true; no message is shown
    // for it here.
    if (!ShouldFileBeConverted(source, opened) || !opened)
        return true;

    CImageConversionHelperDlg dialog(parent);
    if (!dialog.Startup(source))
        return false;
    // Zero comes from Cancel, from closing the dialog, and from slotConvert when the source's
    // header can no longer be read.
    if (dialog.exec() == 0)
        return false;
    // Open Anyway leaves the output name equal to the source, and that is how it is told from
    // Convert, since both close with 1.
    if (IsSameFile(dialog.m_strOutputFile, source))
        return true;

    // The range 0 to 0 gives a busy bar without a percentage, and the null label leaves out the
    // cancel button, as a running conversion cannot be stopped.
    QProgressDialog progress("Converting " + FileNameOf(source) + " Into " +
                                 FileNameOf(dialog.m_strOutputFile),
                             QString(), 0, 0, parent, Qt::FramelessWindowHint);
    // The already closed dialog serves as the filter that swallows Escape, which would otherwise
    // dismiss the progress window. It is declared first, so it outlives the window it filters.
    progress.installEventFilter(&dialog);
    progress.setMinimumDuration(500);
    progress.setWindowModality(Qt::WindowModal);
    progress.show();
    std::string why;
    const bool converted = DoConversion(source, dialog.m_strOutputFile, dialog.m_bLatLong, &why);
    progress.hide();

    if (converted) {
        output = dialog.m_strOutputFile;
        return true;
    }
    QMessageBox failed(parent);
    failed.setText("Conversion Failed!");
    failed.setInformativeText(Utf8(why));
    failed.exec();
    return false;
}

// The arguments are 64-bit because large pictures pass the 32-bit range: 32768 x 16384 with 4
// channels of 4 bytes is 8589934592 bytes.
uint64_t CImageConversionHelperDlg::FullImageByteSize(uint64_t width, uint64_t height,
                                                      uint64_t channels, uint64_t pixelBytes)
{
    return width * height * channels * pixelBytes;
}

// The return value alone is ambiguous: false stands for small, already mip-mapped or unreadable.
// The opened flag separates the last case from the other two.
bool CImageConversionHelperDlg::ShouldFileBeConverted(const std::string& file, bool& opened)
{
    opened = false;
    try {
        CPictureHeader header;
        if (!OpenHeader(header, file))
            return false;
        opened = true;
        if (header.m_bMipMapped)
            return false;
        // A negative size is raised to 0 before the cast, as it would otherwise wrap to a huge
        // unsigned number. The size must be above the threshold; one exactly equal to it is not
        // converted.
        return FullImageByteSize(uint64_t(std::max(header.m_nFullWidth, 0)),
                                 uint64_t(std::max(header.m_nFullHeight, 0)),
                                 uint64_t(header.m_nFileChannels),
                                 uint64_t(header.m_nFileSampleBytes)) > sm_nConversionThreshold;
    } catch (const std::exception&) {
        qDebug().noquote() << "CImageConversionHelperDlg::ShouldFileBeConverted: Error loading file: " +
                                  Utf8(file);
        return false;
    }
}

// The return value says whether the header could be read; the answer itself is in latLong, which
// is false on failure.
bool CImageConversionHelperDlg::DoesFileLookLikeLatLongImage(const std::string& file,
                                                             bool& latLong)
{
    latLong = false;
    try {
        CPictureHeader header;
        if (!OpenHeader(header, file))
            return false;
        // Only an exact 2:1 picture counts: 4096 x 2048 does, 4097 x 2048 does not. The 64-bit
        // casts keep the doubling from overflowing.
        latLong = int64_t(header.m_nWidth) == 2 * int64_t(header.m_nHeight);
        return true;
    } catch (const std::exception&) {
        qDebug().noquote()
            << "CImageConversionHelperDlg::DoesFileLookLikeLatLongImage: Error loading file: " +
                   Utf8(file);
        return false;
    }
}

bool CImageConversionHelperDlg::DoConversion(const std::string& source, const std::string& output,
                                             bool latLong, std::string* why)
{
    QFutureWatcher<void> watcher;
    auto* chunk = new CImageConversionChunk(source, output, latLong);
    // The map works on this list in place, so the list and its chunk must live until the work has
    // finished.
    QList<CImageConversionChunk*> chunks{chunk};
    // A picture operation waits here: host requests wait with it, up to half a minute.
    const CHostRequestHold pictureOperation(std::chrono::seconds(30));
    QEventLoop loop;
    // Connected before the future is set, so that the end of a very short job cannot be missed.
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(
        QtConcurrent::map(chunks, &CImageConversionChunk::ProcessImageConversionChunk));
    // User input is held back while waiting, so the user cannot start something else in the middle
    // of the conversion; repaints and other events still run.
    if (!watcher.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // After this the worker no longer uses the chunk, so its results can be read and it can be
    // deleted.
    watcher.waitForFinished();
    const bool succeeded = chunk->m_bSucceeded;
    if (why)
        *why = chunk->m_strError;
    delete chunk;
    return succeeded;
}

bool CImageConversionHelperDlg::ConvertFile(const std::string& source, bool latLong,
                                            const std::string& output, std::string* why)
{
    std::string reason;
    // Declared outside the try block so that the handler can remove a partly written file. It
    // stays empty until a name has been reserved.
    std::string temporary;
    // Keeps the reason for the caller; always false.
    const auto fail = [&](const std::string& text) {
        if (why)
            *why = text;
        return false;
    };
    try {
        if (IsSameFile(source, output)) {
            qDebug().noquote() << "CImageConversionHelperDlg::ConvertFile: The texture would replace "
                                  "its source " + Utf8(source);
            return fail("The texture would replace its own source: " + output);
        }
        // Read by the decoder process and written by our writer: no library path we do not
        // control runs on a user's file in the studio. The picture's own channels only: the
        // writer gives a texture alpha 1 where it has none.
        CPictureHeader header;
        CImagePixels pixels;
        if (!CPictureDecoder::Decode(source, ePictureChannels::RgbAlpha, header, pixels, reason)) {
            qDebug().noquote() << QString("Failed to load image: %1 [%2]")
                                      .arg(Utf8(source), Utf8(reason));
            return fail(reason);
        }
        OIIO::ImageSpec config;
        // Samples of one or two bytes are stored as half, wider ones as float: an 8-bit picture
        // becomes half, a 32-bit one stays at 32 bits.
        config.set_format(header.m_nFileSampleBytes <= 2 ? OIIO::TypeDesc::HALF
                                                         : OIIO::TypeDesc::FLOAT);
        config.tile_width = 64;
        config.tile_height = 64;
        config.tile_depth = 1;
        // Zero leaves mip-mapping on, so the smaller levels are written too.
        config.attribute("maketx:nomipmap", 0);

        // The temporary file lies in the output's own directory, so the final rename stays within
        // one file system and an existing output remains whole until then.
        temporary = ReserveTemporaryName(output);
        if (temporary.empty()) {
            // errno is read at once, before the logging below can change it.
            reason = std::strerror(errno);
            qDebug().noquote() << "CImageConversionHelperDlg::ConvertFile: Cannot write beside " +
                                      Utf8(output);
            return fail("Cannot write beside " + output + ": " + reason);
        }
        // A lat-long picture is made as an environment map, any other as a plain texture.
        CMipTextureWriter writer(config, latLong ? OIIO::ImageBufAlgo::MakeTxEnvLatl
                                                 : OIIO::ImageBufAlgo::MakeTxTexture);
        if (!writer.Write(pixels.m_pData.get(), pixels.m_nChannels, pixels.m_nWidth,
                          pixels.m_nHeight, temporary)) {
            reason = writer.GetError();
            qDebug().noquote() << "CImageConversionHelperDlg::ConvertFile: " + Utf8(reason);
            std::remove(temporary.c_str());
            return fail("The texture could not be made: " + reason);
        }
        // Frees the decoded pixels as soon as they are written, since they can be very large.
        pixels = CImagePixels();
        std::error_code error;
        // mkstemp creates its file for the owner alone, and the rename would keep that. This lets
        // group and others read the texture; a failure here is ignored and does not fail the
        // conversion.
        std::filesystem::permissions(temporary,
                                     std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read,
                                     error);
        // Replaces an existing output in one step. If it fails, the temporary file is removed and
        // the old output stays.
        if (std::rename(temporary.c_str(), output.c_str()) != 0) {
            reason = std::strerror(errno);
            std::remove(temporary.c_str());
            return fail("The texture could not be moved to " + output + ": " + reason);
        }
        return true;
    } catch (const std::exception& exception) {
        qDebug().noquote() << "CImageConversionHelperDlg::ConvertFile: Error loading file: " +
                                  Utf8(output);
        if (!temporary.empty())
            std::remove(temporary.c_str());
        return fail(std::string("The conversion stopped: ") + exception.what());
    }
}

bool CImageConversionHelperDlg::Startup(const std::string& source)
{
    m_strSourceFile = source;
    // Starts equal to the source, which is the state that means "open without converting"; only
    // slotConvert changes it.
    m_strOutputFile = source;

    auto* label = new QLabel(this);
    auto* convert = new CZarimPushButton("Convert", this, 100);
    auto* openAnyway = new CZarimPushButton("Open Anyway", this, 100);
    auto* cancel = new CZarimPushButton("Cancel", this, 100);
    auto* messageGrid = new CZarimGridLayout(nullptr);
    auto* buttonGrid = new CZarimGridLayout(nullptr);
    auto* outerGrid = new CZarimGridLayout(this);

    const QString supportPage =
        "https://www." + QCoreApplication::organizationDomain() + "/support";
    label->setText(QString("<center>") +
                   "You have selected a large image file that is <b>not</b> mip-mapped and "
                   "tiled.<br/>" +
                   "Performance will be very slow.<br/>" +
                   "We recommend that you convert files like these before using them in "
                   "Lumerin.<br/>" +
                   "Read more about mip-mapped files and the <b>maketx</b> conversion utility in "
                   "the <a style='color: #FF8000' href='" +
                   supportPage + "'>user guide</a>.<br/><br/>" + "</center>");
    label->setFixedWidth(450);
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                   Qt::LinksAccessibleByKeyboard);
    label->setOpenExternalLinks(true);

    // A failed connection would leave a dead button, so Startup gives up and the dialog is never
    // run.
    if (!connect(convert, &QPushButton::clicked, this, &CImageConversionHelperDlg::slotConvert) ||
        !connect(openAnyway, &QPushButton::clicked, this,
                 &CImageConversionHelperDlg::slotContinue) ||
        !connect(cancel, &QPushButton::clicked, this, &CImageConversionHelperDlg::slotCancel))
        return false;

    messageGrid->addWidget(new CZarimGridLayoutPadding(this, 0, 10), 0, 0, 1, 3);
    messageGrid->addWidget(new CZarimGridLayoutPadding(this, 10, 0), 1, 0);
    messageGrid->addWidget(label, 1, 1);
    messageGrid->addWidget(new CZarimGridLayoutPadding(this, 10, 0), 1, 2);
    messageGrid->addWidget(new CZarimGridLayoutPadding(this, 0, 30), 2, 0, 1, 3);

    buttonGrid->addWidget(new CZarimGridLayoutPadding(this, 10, 0), 0, 0);
    buttonGrid->addWidget(convert, 0, 1);
    buttonGrid->addWidget(new CZarimGridLayoutSpacer(this, 257, false), 0, 2);
    buttonGrid->addWidget(openAnyway, 0, 3);
    buttonGrid->addWidget(cancel, 0, 4);
    buttonGrid->addWidget(new CZarimGridLayoutPadding(this, 10, 0), 0, 5);
    buttonGrid->addWidget(new CZarimGridLayoutPadding(this, 0, 10), 1, 0, 1, 6);

    outerGrid->addLayout(messageGrid, 0, 0);
    outerGrid->addLayout(buttonGrid, 1, 0);
    // Ties the dialog to the size its layout asks for, so the user cannot resize it.
    outerGrid->setSizeConstraint(QLayout::SetFixedSize);
    setWindowTitle("Image Conversion");
    return true;
}

void CImageConversionHelperDlg::slotConvert()
{
    std::string chosen;
    // Suggests the full source name plus the ending: "sky.exr" gives "sky.exr.tx".
    const std::string start = m_strSourceFile + ".tx";
    // Leaving the file chooser without a name keeps this dialog open, so the other buttons can
    // still be used.
    if (!CFileHelper::GetFilenameForSaving(this, "Please Select Output Image", "TX Files (*.tx)",
                                           "tx", start.c_str(), chosen))
        return;
    m_strOutputFile = chosen;
    // The call also fills m_bLatLong, which PerformConversionIfNeeded reads after the dialog has
    // closed.
    done(DoesFileLookLikeLatLongImage(m_strSourceFile, m_bLatLong) ? 1 : 0);
}

void CImageConversionHelperDlg::slotContinue()
{
    done(1);
}

void CImageConversionHelperDlg::slotCancel()
{
    done(0);
}

// Installed on the progress window, not on this dialog, where Escape still works as a cancel.
// Returning true stops the key before the window sees it.
bool CImageConversionHelperDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        return true;
    return QDialog::eventFilter(watched, event);
}
