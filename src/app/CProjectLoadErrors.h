#pragma once

#include <string>
#include <vector>

// The errors of one project load: the first few are kept word for word, the rest only counted,
// so a file with many broken records raises one message however many there are.
class CProjectLoadErrors
{
public:
    static const size_t sm_nShownErrors = 5;

    // Starts collecting; until then Add is refused and the caller shows each error itself.
    void Begin();
    bool IsCollecting() const { return m_bCollecting; }
    void Add(const std::string& text);
    // Stops collecting and returns the one message to show; empty when there was no error.
    std::string End();
    // Stops collecting and forgets what was collected.
    void Abandon() noexcept;

    // Collects while it lives; a load that ends without End (its work thrown out) stops the
    // collection all the same.
    class CCollection
    {
    public:
        explicit CCollection(CProjectLoadErrors& errors)
            : m_rErrors(errors)
        {
            m_rErrors.Begin();
        }
        ~CCollection() { m_rErrors.Abandon(); }
        CCollection(const CCollection&) = delete;
        CCollection& operator=(const CCollection&) = delete;

        std::string End() { return m_rErrors.End(); }

    private:
        CProjectLoadErrors& m_rErrors;
    };

private:
    bool m_bCollecting = false;
    std::vector<std::string> m_vecShown;
    size_t m_nMore = 0;
};
