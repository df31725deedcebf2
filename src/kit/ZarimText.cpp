#include "kit/ZarimText.h"

#include <QFile>

QString ZarimText(const char* text)
{
    return text ? QString::fromLatin1(text) : QString();
}

QString ZarimText(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<int>(text.size()));
}

std::string ZarimString(const QString& text)
{
    return text.toLatin1().toStdString();
}

QString ZarimPath(const std::string& path)
{
    return QFile::decodeName(QByteArray(path.data(), static_cast<int>(path.size())));
}

std::string ZarimPathString(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}
