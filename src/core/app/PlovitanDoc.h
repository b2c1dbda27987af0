// The image document of a view: the loaded progress image and its path. It has no file format of
// its own and writes nothing.
#pragma once

#include <QImage>
#include <QString>

#include <memory>

class CPlovitanDoc {
public:
    CPlovitanDoc();
    ~CPlovitanDoc();

    // A document without an image (the superimposition window's).
    bool OnNewDocument();
    // Loads the image file as stored (no orientation, no embedded colour profile) in its narrowest
    // format (ReadXrayImage); FALSE, without an image, when the file is missing, not an image or over
    // the reader's allocation limit (ImageOpenFailedText says which). The path is kept either way.
    bool OnOpenDocument(const QString& path);
    void ReleaseImage();

    // The loaded image; null for a document without one.
    const QImage* GetImage() const { return m_pImage.get(); }
    QImage* GetImage() { return m_pImage.get(); }

    std::unique_ptr<QImage> m_pImage;
    QString m_strImagePath;
};
