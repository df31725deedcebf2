#pragma once

#include <QWidget>

#include <memory>

class CLightCore;
class CSolidLightData;
class CSolidNodeSliders;
class CStaticColourSwatch;
class CSuperLightNodeGuiHandler;
class CZarimNamedGuiItem;

// The flat colour content panel: the Value and Alpha rows above a "Color" swatch. The rows
// report to the node GUI handler's slider handler and the swatch to its colour source; the panel
// connects no signals of its own.
class CSLSolidProps : public QWidget
{
    Q_OBJECT

public:
    CSLSolidProps(QWidget* parent, CLightCore& core, CSuperLightNodeGuiHandler& handler);
    ~CSLSolidProps() override;

    CSLSolidProps(const CSLSolidProps&) = delete;
    CSLSolidProps& operator=(const CSLSolidProps&) = delete;

    // False when the sliders or the swatch cannot be built or started.
    bool Startup(QWidget* propertiesPanel);
    // Shows the record without raising any signal; a null record does nothing.
    void UpdateProperties(CSolidLightData* data);
    void HidePropertiesBaseOnViewOptions(const CSolidLightData& data);
    bool OriginatedHere(const QObject* sender) const;
    void SetActive(bool active);

    // Null before Startup.
    CSolidNodeSliders* GetSolidSliders() const { return m_pSliders; }
    CStaticColourSwatch* GetColourSwatch() const { return m_pSwatch; }

private:
    CLightCore& m_rCore;
    CSuperLightNodeGuiHandler& m_rHandler;
    CSolidNodeSliders* m_pSliders = nullptr;
    CStaticColourSwatch* m_pSwatch = nullptr;
    std::unique_ptr<CZarimNamedGuiItem> m_pColourRow;
};
