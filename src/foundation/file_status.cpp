#include "foundation/file_status.h"

#include <cerrno>

FileStatus file_status_from_errno(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return FileStatus::missing;
        case ENOSPC:
        case EDQUOT:
            return FileStatus::no_space;
        case EFBIG:
            return FileStatus::too_large;
        case ENAMETOOLONG:
            return FileStatus::name_too_long;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
            return FileStatus::denied;
        case EISDIR:
        case ELOOP:
        case ENXIO:
        case ENODEV:
            return FileStatus::not_regular;
        default:
            return FileStatus::failed;
    }
}

const char* file_status_text(FileStatus status) {
    switch (status) {
        case FileStatus::ok:
            return "";
        case FileStatus::missing:
            return "no such file";
        case FileStatus::not_regular:
            return "not a regular file";
        case FileStatus::denied:
            return "permission denied";
        case FileStatus::too_large:
            return "file too large";
        case FileStatus::no_space:
            return "no space left on the file system";
        case FileStatus::name_too_long:
            return "file name too long";
        case FileStatus::failed:
            break;
    }
    return "input/output error";
}

bool file_status_write_failed(FileStatus status) {
    return status == FileStatus::failed || status == FileStatus::no_space ||
           status == FileStatus::too_large;
}
