// The image document: loading the progress image.
#include "core/app/PlovitanDoc.h"

#include <QColorSpace>
#include <QImageReader>

CPlovitanDoc::CPlovitanDoc() = default;

CPlovitanDoc::~CPlovitanDoc() {
    ReleaseImage();
}

bool CPlovitanDoc::OnNewDocument() {
    ReleaseImage();
    m_strImagePath.clear();
    return true;
}

bool CPlovitanDoc::OnOpenDocument(const QString& path) {
    ReleaseImage();
    m_strImagePath = path;
    QImageReader reader(path);
    // Pixels as stored: landmarks in point files are image pixels of the untransformed picture.
    reader.setAutoTransform(false);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return false;
    // The colours stand as stored; no embedded profile is applied.
    image.setColorSpace(QColorSpace());
    m_pImage = std::make_unique<QImage>(image.convertToFormat(QImage::Format_ARGB32));
    return true;
}

void CPlovitanDoc::ReleaseImage() {
    m_pImage.reset();
}
