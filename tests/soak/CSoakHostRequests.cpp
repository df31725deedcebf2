/*
 * Random picks are turned into hostsim command lines, wrapped as actions that run later. Next
 * chooses a kind of request and fills in its arguments, with Settings and Coordinate supplying
 * valid and deliberately odd ones. Request builds the action, which sends its commands one by one
 * through the shared host and stops at the first failure. An empty text from an action means
 * success.
 */
#include "CSoakHostRequests.h"

#include "CSoakHost.h"

#include <cstdio>
#include <iterator>

namespace
{
std::string Number(float value)
{
    // Six significant digits at most, with no spaces, so the number stays one argument: 0.5 gives
    // "0.5" and 1e30f gives "1e+30".
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

std::string Setting(const std::string& body)
{
    return "<ZARIMSetting>" + body + "</ZARIMSetting>";
}
} // namespace

CSoakHostRequests::CSoakHostRequests(CSoakHost& host, const std::string& image)
    : m_rHost(host), m_strImage(image)
{
}

SSoakAction CSoakHostRequests::Request(const std::string& command)
{
    // The command is copied into the action, but this object is held by pointer and must outlive
    // it.
    return {"host: " + command, [this, command] {
                // Commands after " ; " follow in order.
                size_t start = 0;
                // For "visible ; show" the separator is at 7, so the first piece is "visible" and
                // start becomes 10. The second piece ends at the size, 14, and start becomes 17,
                // which ends the loop.
                while (start <= command.size())
                {
                    size_t end = command.find(" ; ", start);
                    if (end == std::string::npos)
                        end = command.size();
                    std::string result, error;
                    // Counted before sending, so a request without an answer is included.
                    ++m_nSent;
                    if (!m_rHost.Request(command.substr(start, end - start), result, error))
                        return error;
                    // Only this prefix fails the action; after any other result, a refusal
                    // included, the next command is still sent.
                    if (result.rfind("ZARIM_COMMS_ERROR", 0) == 0)
                        return "the link broke: " + command.substr(start, end - start) + " -> " +
                               result;
                    start = end + 3;
                }
                return std::string();
            }};
}

std::string CSoakHostRequests::Coordinate(SoakRandom& random) const
{
    static const float kOdd[] = {0.0f, 1.0f, -1.0f, 2.0f, 1e30f, -1e30f, 0.5f};
    // One coordinate in four comes from the odd values, which include numbers far outside 0 to 1;
    // the others are drawn from that range.
    return Number(Pick(random, 4) == 0 ? kOdd[Pick(random, std::size(kOdd))]
                                       : Uniform(random, 0.0f, 1.0f));
}

std::string CSoakHostRequests::Settings(SoakRandom& random) const
{
    const std::string header = Pick(random, 2) == 0 ? "<?xml version=\"1.0\"?>" : "";
    std::string body;
    switch (Pick(random, 7))
    {
    case 0: body = Setting("supports_arealights," + std::to_string(Pick(random, 2))); break;
    case 1:
        // The size runs from -1 to 128: the cast comes before the subtraction, so a pick of 0
        // gives -1 and does not wrap.
        body = Setting("pr_env_size," + std::to_string(int(Pick(random, 130)) - 1)) +
               Setting("pr_arealight_resolution," + std::to_string(Pick(random, 300)));
        break;
    case 2: body = Setting("custom_export_presets,64,128," + std::to_string(Pick(random, 70000)));
        break;
    case 3: body = Setting("pr_allow_rerender," + std::string(Pick(random, 2) ? "true" : "0"));
        break;
    case 4: body = Setting("soak_key_" + std::to_string(Pick(random, 1000)) + ",value"); break;
    // There is no comma here to part a key from its value, as the other settings have.
    case 5: body = Setting("nocomma"); break;
    // Returns early with both elements left open, so the XML is malformed.
    default: return "settings " + header + "<ZARIMSettings><ZARIMSetting>";
    }
    return "settings " + header + "<ZARIMSettings>" + body + "</ZARIMSettings>";
}

SSoakAction CSoakHostRequests::Next(SoakRandom& random)
{
    switch (Pick(random, 20))
    {
    case 0: return Request("running");
    case 1: return Request("visible ; show");
    // The show belongs to the same action, so the following action does not start between the two.
    case 2: return Request("hide ; show");
    case 3:
    case 4: return Request(Settings(random));
    case 5: return Request("save");
    case 6: return Request("save ; load-saved");
    case 7: return Request("load <ZARIMProject>" + std::to_string(Pick(random, 1000)));
    case 8: return Request("position " + Coordinate(random) + " " + Coordinate(random));
    case 9: return Request("select " + Coordinate(random) + " " + Coordinate(random) + " ; nodepos");
    case 10:
        return Request("transform " + std::to_string(Pick(random, 2)) + " " +
                       Number(Uniform(random, -720.0f, 720.0f)));
    case 11: return Request("proxy " + std::to_string(Pick(random, 8)));
    case 12: return Request("renderers ; setrenderer maya Arnold ; renderersettings maya Arnold");
    case 13:
        return Request("background " +
                       (Pick(random, 3) == 0 ? std::string("/nonexistent/map.hdr") : m_strImage));
    case 14:
        return Request("paintmode 1 ; paint " + std::to_string(Pick(random, 4)) + " " +
                       Coordinate(random) + " " + Coordinate(random) + " ; paintmode 0");
    case 15:
        // Adding 1 keeps width and height within 1 to 64, never zero.
        return Request("framebuffer " + std::to_string(1 + Pick(random, 64)) + " " +
                       std::to_string(1 + Pick(random, 64)) + " " + std::to_string(Pick(random, 4)));
    case 16: return Request("new " + std::to_string(Pick(random, 3)));
    case 17: return Request("settings <ZARIMSettings>" + Setting("pr_env_size,32") +
                            "</ZARIMSettings> ; render");
    case 18: return Request("enable ; nodepos");
    default: return Request("running ; initialised");
    }
}
