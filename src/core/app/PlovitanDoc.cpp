// The image document: loading the progress image.
#include "core/app/PlovitanDoc.h"

#include "core/view/XrayImage.h"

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
    // Decoded once, straight into the format it is kept in.
    QImage image = ReadXrayImage(path);
    if (image.isNull())
        return false;
    m_pImage = std::make_unique<QImage>(std::move(image));
    return true;
}

void CPlovitanDoc::ReleaseImage() {
    m_pImage.reset();
}
