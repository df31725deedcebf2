#pragma once

#include "core/CCacheColour.h"
#include "scene/lightnode/eChannels.h"

#include <OpenColorIO/OpenColorIO.h>
#include <QWidget>

#include <string>
#include <vector>

class CDragButton;
class CEditBox;
class CZarimComboBox;
class IGlobalDataController;

// The colour bar above every image view (colour-space, display-view and channel-view lists and
// the exposure control, each change announced by a signal), and through its statics the
// program's display pipeline: OpenColorIO processors built from an exposure, a channel view and
// a display view or colour space, applied to RGBA float images in row bands or from one image
// file to another.
class CColorIoControl : public QWidget
{
    Q_OBJECT

public:
    using ProcessorPtr = OCIO_NAMESPACE::ConstProcessorRcPtr;

    // Feature flags of Startup.
    enum eFeatures : unsigned
    {
        eF_ColourSpaceList = 1,
        eF_ViewList = 2,
        eF_Exposure = 4,
        eF_ChannelList = 16,
        eF_NoHSVA = 32,
        eF_NoAlpha = 64,
        eF_NoPremultiplied = 128,
        eF_Default = eF_ColourSpaceList | eF_ViewList | eF_Exposure | eF_ChannelList,
    };

    CColorIoControl(QWidget* parent, IGlobalDataController& globalDataController);
    ~CColorIoControl() override;
    CColorIoControl(const CColorIoControl&) = delete;
    CColorIoControl& operator=(const CColorIoControl&) = delete;

    // Builds and lays out the children the flags ask for; false when one cannot be made, started
    // or connected.
    bool Startup(unsigned flags);
    // Selects the colour space of that name, else the first; false for an empty list.
    bool SetCurrentColourSpace(const std::string& name);
    bool GetCurrentColourSpace(std::string& name) const;
    // Shows the channel view's item, without a signal; false when the list has none.
    bool SetCurrentChannels(eChannels channels);
    // Splits the selected "view (display)" item; both empty without one.
    bool GetCurrentViewSpace(std::string& display, std::string& view) const;
    // Selects the stored default view, when the list offers it, and announces it.
    void SetToDefaultValues();
    // Refills both lists from the current colour configuration.
    void PopulateColourTransforms();
    void UpdateExposureEdit();
    float CalcExposure() const;
    float CalcInverseExposure(float multiplier) const;

    // Refills the lists of every bar after the colour configuration changed.
    static void UpdateColourTransforms();

    // Builds, on the current configuration, exposure (a multiplier), then the channel mask, then
    // scene-linear to the display and view, or else to the colour space; any name may be null.
    // Names unknown to the configuration make OpenColorIO throw. Always true.
    static bool UpdateColourSpaceTransform(ProcessorPtr& out, const char* view,
                                           const char* display, const char* colourSpace,
                                           float exposure, const int* channelMask);
    // Applies the processor in place; false, image untouched, for an empty processor.
    static bool PerformTransform(const ProcessorPtr& processor, CCacheColour* image,
                                 unsigned width, unsigned height);
    // Reads the input file, applies the processor and writes the output file; every failure is
    // logged and gives false, and a picture that cannot be read leaves its reason in why.
    static bool PerformTransform(const ProcessorPtr& processor, const std::string& inputFile,
                                 const std::string& outputFile, std::string* why = nullptr);
    // Converts the image in place to the channel view for hue, saturation, value, hue and
    // saturation, HSV, HSVA and premultiplied RGBA; firstRow is the image's first row within
    // the whole picture. Always true.
    static bool ReduceChannelData(CCacheColour* image, unsigned width, unsigned height,
                                  unsigned firstRow, eChannels channels);
    // The four-channel mask (1 = shown) of a channel view; nothing for a null mask.
    static void SetChannels(eChannels channels, int* mask);

    static std::vector<CColorIoControl*> m_vecInstances;

signals:
    void colourSpaceChanged(const char* colourSpace);
    void displayViewChanged(const char* display, const char* view);
    void colourChannelChanged(eChannels channels);
    void exposureChanged(float multiplier);

public slots:
    void slotChannelChanged(int nIndex);
    void slotColorSpaceChanged(int nIndex);
    void slotViewSpaceChanged(int nIndex);
    void slotExposureStep(int nSteps);
    void slotResetExposure();
    void slotExposureTextChanged();

private:
    CZarimComboBox* m_pColourSpaceList;
    CZarimComboBox* m_pViewList;
    CZarimComboBox* m_pChannelList;
    CDragButton* m_pExposureButton;
    CEditBox* m_pExposureEdit;
    unsigned m_nFlags;
    float m_fExposureLog;
    float m_fDragStep;
    IGlobalDataController& m_rGlobalDataController;
};
