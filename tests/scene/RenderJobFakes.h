/*
 * Drives CRenderJobChunk without a real job queue. The fake job owns the image and answers the
 * chunks' questions from public fields, which a test sets before calling Render(). That call cuts
 * the image into row bands, runs one chunk for each and gathers their results and error texts once
 * they have finished. The progress fake records the values and texts it is sent, under a lock so
 * that several threads may report at once.
 */
#pragma once

#include "core/CCacheColour.h"
#include "scene/lightnode/CLiveRenderSettings.h"
#include "scene/lightnode/CProductionRenderParameters.h"
#include "scene/lightnode/CRenderJobChunk.h"
#include "scene/lightnode/IProgressCallback.h"
#include "scene/lightnode/IRenderJob.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A render job of one light with its own image.
class CFakeRenderJob : public IRenderJob
{
public:
    CFakeRenderJob(eJobType type, CLightNodeBase& node, unsigned width, unsigned height)
        : m_eType(type)
        , m_pNode(&node)
        , m_nWidth(width)
        , m_nHeight(height)
        , m_vImage(static_cast<size_t>(width) * height, CCacheColour{0.0f, 0.0f, 0.0f, 0.0f})
    {
    }

    unsigned GetUniqueId() const override { return 1; }
    std::string GetJobIdentifierText() const override { return "Fake"; }
    eJobType GetJobType() const override { return m_eType; }
    CLightNodeBase* GetLightNode() const override { return m_pNode; }
    CCacheColour* GetOutputImage() const override
    {
        // An image without pixels is answered with null. The cast is needed because this const
        // method has to hand out writable pixels.
        return m_vImage.empty() ? nullptr : const_cast<CCacheColour*>(m_vImage.data());
    }
    unsigned GetRenderWidth() const override { return m_nWidth; }
    unsigned GetRenderHeight() const override { return m_nHeight; }
    float GetAngularWidth() const override { return m_fAngularWidth; }
    CLiveRenderSettings* GetTargetRenderData() const override { return m_pTarget; }
    std::shared_ptr<const CCanvasFrame> GetCanvasFrame() const override
    {
        // The frame comes from the target settings, so it is null until a test sets m_pTarget.
        return m_pTarget ? m_pTarget->GetFrame() : nullptr;
    }
    CProductionRenderParameters* GetProductionParameters() const override
    {
        return m_pParameters;
    }
    bool IsCancelled() const override { return m_bCancelled; }

    void FinishRenderRows(unsigned, unsigned) override {}
    void FinishPreviewRows(unsigned, unsigned) override {}
    // Render() answers from the bands' own results.
    void ReportBandFailure(const std::string&) override {}

    // Rows lie one after another: with a width of 10, pixel (2, 3) is at 3 * 10 + 2 = 32. The
    // coordinates are not checked.
    CCacheColour& At(unsigned x, unsigned y) { return m_vImage[size_t(y) * m_nWidth + x]; }

    // Splits the rows into bands of rowsPerBand (the last takes the rest) and renders them,
    // each on its own thread when threaded is set. True when every band succeeded.
    bool Render(unsigned rowsPerBand, bool threaded = true)
    {
        std::vector<std::unique_ptr<CRenderJobChunk>> bands;
        // Rounds down, so leftover rows join the last band: 10 rows in bands of 4 give 2 bands,
        // rows 0 to 3 and 4 to 9. With fewer rows than rowsPerBand there is still one band.
        // rowsPerBand must not be 0.
        const unsigned count = std::max(1u, m_nHeight / rowsPerBand);
        for (unsigned i = 0; i < count; ++i) {
            const unsigned first = i * rowsPerBand;
            const unsigned end = i + 1 == count ? m_nHeight : first + rowsPerBand;
            bands.push_back(std::make_unique<CRenderJobChunk>(this, first, end, 1.0f / count));
        }
        // Holds char and not bool, since vector<bool> packs its elements into shared bits and the
        // threads could not write theirs independently.
        std::vector<char> results(bands.size(), 0);
        std::vector<std::string> errors(bands.size());
        std::vector<std::thread> threads;
        for (size_t i = 0; i < bands.size(); ++i) {
            // The index is captured by value because the loop moves on while the thread runs; the
            // vectors are captured by reference and are not resized after this point.
            auto run = [&, i] { results[i] = bands[i]->RenderRows(errors[i]); };
            if (threaded)
                threads.emplace_back(run);
            else
                run();
        }
        // Results and errors may be read only after these joins.
        for (std::thread& t : threads)
            t.join();
        // Texts are joined in band order, whichever thread finished first.
        m_strError.clear();
        for (const std::string& e : errors)
            m_strError += e;
        for (char r : results)
            if (!r)
                return false;
        return true;
    }

    eJobType m_eType;
    CLightNodeBase* m_pNode;
    unsigned m_nWidth;
    unsigned m_nHeight;
    float m_fAngularWidth = 6.2831855f;
    CLiveRenderSettings* m_pTarget = nullptr;
    CProductionRenderParameters* m_pParameters = nullptr;
    bool m_bCancelled = false;
    std::vector<CCacheColour> m_vImage;
    std::string m_strError;
};

class CCountingProgress : public IProgressCallback
{
public:
    void SetProgressBarTitle(const char*) override {}
    void HideProgressBar() override {}
    void CloseProgressBar() override {}
    void SetProgressBarText(const char* text) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Stores a copy of the text, so the caller's buffer may go away afterwards.
        m_vTexts.push_back(text);
    }
    void UpdateProgressBar(float progress) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_vCalls.push_back(progress);
    }

    std::mutex m_Mutex;
    std::vector<float> m_vCalls;
    std::vector<std::string> m_vTexts;
};
