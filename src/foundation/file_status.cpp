#include "foundation/file_status.h"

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
        case FileStatus::failed:
            break;
    }
    return "input/output error";
}
