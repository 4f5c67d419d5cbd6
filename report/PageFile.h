#pragma once
#include "report/ReportModel.h"

#include <QDateTime>
#include <QString>

#include <vector>

// Page files: one laid-out page each, magic 0xAA5C. The layout writes them,
// printing, the preview and the exports read them back one at a time.

constexpr quint16 kPageFileMagic = 0xAA5C;

// The bytes of a page. A text longer than a page-file text may be is cut
// at a character boundary, and the cut is logged.
QByteArray WritePage(const ReportTemplate &page);

enum class PageRead { Read, Missing, WrongMagic, Damaged };

// Reads a page into `page` (lines, cells and page settings; the scale is
// 100 and the unit-wide saved page size takes the page's). On any failure
// `page` is left as it was. Given ansiTexts, the cells' texts stay empty and
// ansiTexts holds their stored GBK bytes in cell order instead, for an
// export that writes GBK and need not decode and encode them again.
PageRead ReadPage(const QByteArray &bytes, ReportTemplate &page, std::vector<QByteArray> *ansiTexts = nullptr);
PageRead ReadPageFile(const QString &fileName, ReportTemplate &page, std::vector<QByteArray> *ansiTexts = nullptr);

// The page files of one layout, in a folder of their own, so that two
// layouts started in the same second never share names. The folder is
// made under the program folder's Temp, else under the system's temporary
// folder; the files are named by the layout's moment ("yymmddhhnnss-" +
// page + ".Tmp"). Destroying the set removes exactly its files and folder.
class PageFileSet {
public:
    explicit PageFileSet(const QDateTime &stamp);
    ~PageFileSet();
    PageFileSet(const PageFileSet &) = delete;
    PageFileSet &operator=(const PageFileSet &) = delete;

    bool IsValid() const { return !folder_.isEmpty(); }
    const QString &Folder() const { return folder_; }
    QString PagePath(int page) const;
    bool Write(int page, const ReportTemplate &lines);
    // Removes the pages now; also done by the destructor.
    void Remove();

private:
    QString folder_;
    QString stamp_;
};
