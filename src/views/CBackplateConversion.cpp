/*
 * Converts the project's backplate picture to scene-linear colour in a temporary EXR file and
 * stores that file's name in the project. UpdateColourCorrectedBackgroundImage decides whether a
 * conversion is due, chooses the name, builds the processor and passes all three on to a worker
 * thread, while the calling thread waits in a nested event loop. The path and colour space of the
 * last success are remembered here and compared with the project's on the next call. Converted
 * files last only as long as this object, whose destructor removes them.
 */
#include "views/CBackplateConversion.h"

#include "core/ThreadHandOff.h"
#include "kit/CHostRequestHold.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <OpenColorIO/OpenColorIO.h>

#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <iostream>
#include <utility>
#include <vector>

namespace OCIO = OCIO_NAMESPACE;

namespace {

constexpr uint32_t kImageFileMode = 2;

} // namespace

CBackplateConversion::CImageConversionChunk::CImageConversionChunk(
    CColorIoControl::ProcessorPtr processor, std::string source, std::string destination)
    : m_pProcessor(std::move(processor)), m_strSource(std::move(source)),
      m_strDestination(std::move(destination))
{
}

// Runs on a pool thread. The work list holds pointers, so the result and error text land in the
// caller's own chunk, which must outlive the run.
void CBackplateConversion::CImageConversionChunk::ProcessImageConversionChunk(
    CImageConversionChunk* chunk)
{
    const ThreadHandOff::Task task(chunk);
    if (chunk)
        chunk->m_bResult =
            CColorIoControl::PerformTransform(chunk->m_pProcessor, chunk->m_strSource,
                                              chunk->m_strDestination, &chunk->m_strError);
}

CBackplateConversion::CBackplateConversion(QWidget* dialogParent, QWidget* messageParent)
    : m_pDialogParent(dialogParent), m_pMessageParent(messageParent)
{
}

CBackplateConversion::~CBackplateConversion()
{
    // The folder removes itself with what is left in it; the files go first by name.
    QStringList files = m_lstTemporaryFiles;
    files.sort();
    files.removeDuplicates();
    // A failed conversion leaves its name in the list although its file is already gone; removing
    // a missing file merely returns false.
    for (const QString& file : files)
        QFile::remove(file);
}

// Empty until a conversion has first needed a file name, since the folder is made on demand.
QString CBackplateConversion::GetFolder() const
{
    return m_pFolder ? m_pFolder->path() : QString();
}

// Chooses a name without creating the file; the caller must add it to m_lstTemporaryFiles. For
// example, plate.jpg gives plate.jpg.exr; a new colour space for it gives platea.exr, because
// baseName stops at the first dot; another folder's plate.jpg gives plate.jpg-2.exr. The result is
// empty when the folder can't be made, and the next call tries again.
QString CBackplateConversion::NextFileName(const QString& backplate, bool sameSource,
                                           const QString& previous)
{
    if (!m_pFolder) {
        auto folder =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + "/lumerin-backplates-XXXXXX");
        if (!folder->isValid()) {
            qDebug() << "Cannot make a private folder for converted backplates:"
                     << folder->errorString();
            return QString();
        }
        m_pFolder = std::move(folder);
    }
    // A change of colour space only: the previous file's base name and "a"; else the
    // backplate's own file name.
    const QString previousBase = QFileInfo(previous).baseName();
    const QString stem = sameSource && !previousBase.isEmpty()
                             ? previousBase + "a"
                             : QFileInfo(backplate).fileName();
    const QDir folder(m_pFolder->path());
    QString name = folder.filePath(stem + ".exr");
    // Two backplates of one name (from different folders) never share a file.
    for (int n = 2; QFileInfo::exists(name) || m_lstTemporaryFiles.contains(name); ++n)
        name = folder.filePath(stem + "-" + QString::number(n) + ".exr");
    return QDir::toNativeSeparators(name);
}

CColorIoControl::ProcessorPtr CBackplateConversion::BuildProcessor(const std::string& colourSpace,
                                                                    std::string& error)
{
    try {
        const OCIO::ConstConfigRcPtr config = OCIO::GetCurrentConfig();
        const OCIO::GroupTransformRcPtr group = OCIO::GroupTransform::Create();
        // An empty name leaves the group without a transform, so the colours pass through
        // unchanged. An unknown name makes OpenColorIO throw, which ends in a null processor and a
        // filled error.
        if (!colourSpace.empty()) {
            const OCIO::ColorSpaceTransformRcPtr toLinear = OCIO::ColorSpaceTransform::Create();
            toLinear->setSrc(colourSpace.c_str());
            toLinear->setDst(OCIO::ROLE_SCENE_LINEAR);
            group->appendTransform(toLinear);
        }
        return config->getProcessor(group);
    } catch (const OCIO::Exception& exception) {
        std::cerr << "OpenColorIO Error:" << exception.what() << std::endl;
        error = "no conversion from the colour space \"" + colourSpace + "\" (" + exception.what() + ")";
    }
    return CColorIoControl::ProcessorPtr();
}

void CBackplateConversion::UpdateColourCorrectedBackgroundImage(RUZOrAvaruziVazoridu& project,
                                                                const std::string& colourSpace)
{
    if (project.m_nGlowvexBackgroundMode != kImageFileMode)
        return;
    // Up to date while the project still names the file of the last conversion (a project
    // reset forgets it).
    if (!project.m_strGlowvexBackplateConverted.empty() &&
        m_strLastConvertedPath == project.m_strGlowvexBackplate &&
        m_strLastConvertedColourSpace == project.m_strGlowvexBackplateColourSpace)
        return;
    if (project.m_strGlowvexBackplate.empty()) {
        // Forgetting the path makes a later choice of the same picture convert anew.
        m_strLastConvertedPath.clear();
        project.m_strGlowvexBackplateColourSpace.clear();
        return;
    }

    const QString backplate = QString::fromLocal8Bit(project.m_strGlowvexBackplate.c_str());
    // Copied before the project's field is cleared below, because NextFileName derives the next
    // name from it.
    const QString previous =
        QString::fromLocal8Bit(project.m_strGlowvexBackplateConverted.c_str());
    project.m_strGlowvexBackplateConverted.clear();
    const QString destination =
        NextFileName(backplate, m_strLastConvertedPath == project.m_strGlowvexBackplate, previous);
    if (!destination.isEmpty()) {
        // Listed before the conversion runs, so the destructor also removes a file that was left
        // incomplete.
        m_lstTemporaryFiles.append(destination);
        project.m_strGlowvexBackplateConverted = destination.toLocal8Bit().toStdString();
    }

    // The conversion reads the picture once, through the decoder process; a picture it
    // refuses fails the conversion.
    std::string reason;
    const CColorIoControl::ProcessorPtr processor = BuildProcessor(colourSpace, reason);

    // A range of 0 to 0 shows a busy bar without a percentage, as the conversion reports no
    // progress. With no button, and Escape swallowed by eventFilter, the dialog offers no way to
    // stop the run.
    QProgressDialog busy("Converting " + backplate, QString(), 0, 0, m_pDialogParent,
                         Qt::FramelessWindowHint);
    busy.setCancelButton(nullptr);
    busy.installEventFilter(this);
    busy.setMinimumDuration(500);
    busy.setWindowModality(Qt::WindowModal);
    busy.show();

    // A reason from BuildProcessor takes precedence; the folder is blamed only when the processor
    // exists.
    if (processor && destination.isEmpty())
        reason = "no private folder for the converted picture";
    const bool converted = processor && !destination.isEmpty() &&
                           DoAsyncColorConversionWithProgressDlg(
                               processor, project.m_strGlowvexBackplate,
                               project.m_strGlowvexBackplateConverted, &reason);
    busy.hide();

    if (converted) {
        m_strLastConvertedPath = project.m_strGlowvexBackplate;
        m_strLastConvertedColourSpace = colourSpace;
        project.m_strGlowvexBackplateColourSpace = colourSpace;
        return;
    }
    // The renderer falls back to the original file; nothing half-written is left, and no
    // colour space counts as converted.
    if (!destination.isEmpty())
        QFile::remove(destination);
    // An empty converted name defeats the up-to-date test, so the next call tries again.
    project.m_strGlowvexBackplateConverted.clear();
    m_strLastConvertedPath.clear();
    m_strLastConvertedColourSpace.clear();
    if (reason.empty())
        reason = "the picture could not be read or its conversion written";
    QMessageBox failed(m_pMessageParent);
    failed.setText("Conversion Failed!");
    failed.setInformativeText(QString::fromLocal8Bit(project.m_strGlowvexBackplate.c_str()) +
                              "\n" + QString::fromLocal8Bit(reason.c_str()));
    failed.exec();
}

bool CBackplateConversion::DoAsyncColorConversionWithProgressDlg(
    const CColorIoControl::ProcessorPtr& processor, const std::string& source,
    const std::string& destination, std::string* why)
{
    // The worker uses the chunk and the list in place, so this function must not return before
    // waitForFinished.
    CImageConversionChunk chunk(processor, source, destination);
    QList<CImageConversionChunk*> work{&chunk};
    QFutureWatcher<void> watcher;
    // The caller writes the outcome into the project: no host request replaces it meanwhile.
    const CHostRequestHold projectKept(std::chrono::seconds(30));
    QEventLoop loop;
    // Connected before setFuture, so that even a very quick conversion can't finish unnoticed and
    // leave the loop running.
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    ThreadHandOff::Send(&chunk);
    const QFuture<void> future =
        QtConcurrent::map(work, &CImageConversionChunk::ProcessImageConversionChunk);
    watcher.setFuture(future);
    // The nested loop keeps the dialog painting, while excluding user input holds back clicks and
    // keys that could change the project midway.
    if (!watcher.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    watcher.waitForFinished();
    // The result and error are read only after the worker has finished; Send before the start and
    // Receive here bracket its use of the chunk.
    ThreadHandOff::Receive(&chunk);
    if (why)
        *why = chunk.m_strError;
    return chunk.m_bResult;
}

// Returning true stops Escape from reaching the progress dialog, which would otherwise close while
// the conversion is still running.
bool CBackplateConversion::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        return true;
    return QObject::eventFilter(watched, event);
}
