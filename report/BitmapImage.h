#pragma once
#include <QByteArray>
#include <QImage>

// Windows bitmap file images as report templates keep them, and the tagged
// picture blobs of picture fields.

// Bytes taken by the bitmap file image at the start of data: file header,
// info header, colour table (or bit-field masks) and pixels; 0 when the
// bytes there are no complete, uncompressed-layout bitmap image.
qint64 BitmapImageSize(const QByteArray &data, qint64 offset = 0);
// A 1 x 1 white bitmap, stored for a picture cell that holds no picture.
QByteArray BlankBitmapImage();
// A picture blob: one length byte, a class name ("TBitmap", "TJPEGImage",
// "TIcon", "TMetafile", any case), then the picture's own bytes. An unknown
// name or unreadable data gives a null image.
QImage GraphicFromBlob(const QByteArray &blob);
