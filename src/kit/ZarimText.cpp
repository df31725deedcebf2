#include "kit/ZarimText.h"

#include <QFile>

QString ZarimText(const char* text)
{
    return text ? QString::fromLatin1(text) : QString();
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
