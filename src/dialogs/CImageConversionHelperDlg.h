#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

// Offers to turn a large image that is not a tiled, MIP-mapped texture into one, and converts it
// on a worker thread behind a busy dialog. Paths are 8-bit (UTF-8).
class CImageConversionHelperDlg : public QDialog
{
    Q_OBJECT

public:
    // One conversion, handed to a worker of the global thread pool.
    class CImageConversionChunk
    {
    public:
        CImageConversionChunk(const std::string& source, const std::string& output, bool latLong);
        virtual ~CImageConversionChunk() = default;

        static void ProcessImageConversionChunk(CImageConversionChunk* chunk);

        std::string m_strSourceFile;
        std::string m_strOutputFile;
        bool m_bLatLong;
        bool m_bSucceeded;
        // Why the conversion failed.
        std::string m_strError;
    };

    explicit CImageConversionHelperDlg(QWidget* parent);

    // The whole flow: output is the path to use from then on. False when the user cancelled or
    // the conversion failed; the caller then keeps what it had.
    static bool PerformConversionIfNeeded(QWidget* parent, const std::string& source,
                                          std::string& output);
    // True for an image that is large and not both tiled and MIP-mapped; opened tells that the
    // file's header could be read.
    static bool ShouldFileBeConverted(const std::string& file, bool& opened);
    // Bytes of the full window at the header's pixel type.
    static uint64_t FullImageByteSize(uint64_t width, uint64_t height, uint64_t channels,
                                      uint64_t pixelBytes);
    // latLong: the data window is twice as wide as high. False when the header cannot be read.
    static bool DoesFileLookLikeLatLongImage(const std::string& file, bool& latLong);
    // Converts on a worker of the global thread pool while this thread runs a local event loop
    // that takes no user input: timers, painting and queued signals go on.
    // why, when given, receives the reason of a failure.
    static bool DoConversion(const std::string& source, const std::string& output, bool latLong,
                             std::string* why = nullptr);
    // Writes the texture under a temporary name beside the output and moves it into place only
    // when it is complete, so a failure leaves neither a partial file nor a changed output. An
    // output that is the source itself (also through a link) is refused.
    // why, when given, receives the reason of a failure.
    static bool ConvertFile(const std::string& source, bool latLong, const std::string& output,
                            std::string* why = nullptr);

    bool Startup(const std::string& source);

    std::string m_strSourceFile;
    std::string m_strOutputFile;
    bool m_bLatLong;

    static constexpr uint64_t sm_nConversionThreshold = 9000000;

public slots:
    void slotConvert();
    void slotContinue();
    void slotCancel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
