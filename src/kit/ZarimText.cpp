/*
 * Converts between Qt strings and the program's 8-bit strings, with one pair of functions for
 * widget text and one for file names, and escapes text for rich-text labels. The pairs must not be
 * mixed, since their encodings can differ.
 */
#include "kit/ZarimText.h"

#include <QFile>

QString ZarimText(const char* text)
{
    // A null pointer gives a null QString, so callers may pass one.
    return text ? QString::fromLatin1(text) : QString();
}

std::string ZarimString(const QString& text)
{
    // Characters outside Latin-1 do not survive this step, so paths go through ZarimPathString.
    return text.toLatin1().toStdString();
}

QString ZarimPath(const std::string& path)
{
    // The size is passed along, so the bytes need no terminating zero.
    return QFile::decodeName(QByteArray(path.data(), static_cast<int>(path.size())));
}

std::string ZarimPathString(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

std::string ZarimEscaped(const std::string& text)
{
    std::string escaped;
    // The input's size is only a lower bound, as entities are longer: the 5 bytes of 3 < 5 become
    // 8.
    escaped.reserve(text.size());
    // Each input byte is looked at once and the output is not scanned again, so the ampersand of
    // an added entity is not escaped a second time. Text that is already escaped would be escaped
    // again.
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}
