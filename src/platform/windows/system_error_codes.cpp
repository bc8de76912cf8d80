#include "platform/windows/system_error_codes.hpp"

namespace pelmora::windows {

namespace {

// The system's numbers, as winerror.h has them.
enum : std::uint32_t {
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  NotEnoughMemory = 8,
  OutOfMemory = 14,
  InvalidDrive = 15,
  WriteProtect = 19,
  NotReady = 21,
  Crc = 23,
  Seek = 25,
  SectorNotFound = 27,
  WriteFault = 29,
  ReadFault = 30,
  GenFailure = 31,
  SharingViolation = 32,
  LockViolation = 33,
  WrongDisk = 34,
  HandleDiskFull = 39,
  CannotMake = 82,
  DiskFull = 112,
  InvalidName = 123,
  BadPathName = 161,
  FileNameTooLong = 206,
  Directory = 267,
  NoMediaInDrive = 1112,
  IoDevice = 1117,
  DeviceNotConnected = 1167,
  UserMappedFile = 1224,
};

}  // namespace

// The refusals that a map file can meet:
//   2 missing file; 3, 15, 161, 267 missing path (15: no such drive)
//   5 access denied (also a directory's name, a read-only file)
//   32, 33, 1224 sharing or lock violation (told apart from a plain denial,
//   as the extended error of the old system did)
//   19 write-protected medium; 21, 1112, 1167, 34 drive not ready
//   23, 25, 27, 29, 30, 31, 1117 a device error
//   39, 112 disk full; 82 no directory entry could be made; 4 out of handles
SysError sysErrorOf(std::uint32_t code) {
  switch (code) {
    case 0:
      return SysError::None;
    case FileNotFound:
      return SysError::FileNotFound;
    case PathNotFound:
    case InvalidDrive:
    case BadPathName:
    case Directory:
      return SysError::PathNotFound;
    case AccessDenied:
      return SysError::AccessDenied;
    case SharingViolation:
    case LockViolation:
    case UserMappedFile:
      return SysError::SharingViolation;
    case WriteProtect:
      return SysError::WriteProtected;
    case NotReady:
    case NoMediaInDrive:
    case DeviceNotConnected:
    case WrongDisk:
      return SysError::NotReady;
    case Crc:
    case Seek:
    case SectorNotFound:
    case WriteFault:
    case ReadFault:
    case GenFailure:
    case IoDevice:
      return SysError::DeviceError;
    case HandleDiskFull:
    case DiskFull:
      return SysError::NoSpace;
    case CannotMake:
      return SysError::DirectoryFull;
    case TooManyOpenFiles:
      return SysError::TooManyOpenFiles;
    case NotEnoughMemory:
    case OutOfMemory:
      return SysError::OutOfMemory;
    case FileNameTooLong:
      return SysError::NameTooLong;
    case InvalidName:
      return SysError::FileNotFound;
    default:
      return SysError::Other;
  }
}

}  // namespace pelmora::windows
