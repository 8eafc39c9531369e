#pragma once

namespace gui {

class CProjectFolder;
class CProjectDriveFolder;
class CCustomParameterFolder;
class CProjectParameterFolder;
class CGenericFolder;
class CFileFolder;
class CModbusDriverFolder;

/// Double dispatch over the folder classes: a folder's accept() calls exactly
/// the visit named after its own class. The read, write, delete and
/// new-folder visitors implement it to learn whether a command applies to
/// the folder.
class IFolderVisitor {
public:
    virtual ~IFolderVisitor() = default;

    virtual void visitProjectFolder(CProjectFolder& folder) = 0;
    virtual void visitProjectDriveFolder(CProjectDriveFolder& folder) = 0;
    virtual void visitCustomParameterFolder(CCustomParameterFolder& folder) = 0;
    virtual void visitProjectParameterFolder(CProjectParameterFolder& folder) = 0;
    virtual void visitGenericFolder(CGenericFolder& folder) = 0;
    virtual void visitFileFolder(CFileFolder& folder) = 0;
    virtual void visitModbusDriverFolder(CModbusDriverFolder& folder) = 0;

protected:
    IFolderVisitor() = default;
    IFolderVisitor(const IFolderVisitor&) = default;
    IFolderVisitor& operator=(const IFolderVisitor&) = default;
};

} // namespace gui
