#pragma once
// libarchive, loaded when the first archive or Office file is opened. A run that never opens one
// (every run without "Auch in Dokumenten und Archiven suchen") then never pays for mapping the
// library and the compressors, XML and crypto libraries it brings along; for a small search that
// start-up is a measurable part of the whole run.
#include <archive.h>
#include <archive_entry.h>

#include <QString>

// The functions the archive reader uses, under their own names.
#define ZOLV_LIBARCHIVE_FUNCTIONS(X)                                                                                   \
    X(archive_read_new)                                                                                                \
    X(archive_read_free)                                                                                               \
    X(archive_read_support_filter_all)                                                                                 \
    X(archive_read_support_format_zip)                                                                                 \
    X(archive_read_support_format_7zip)                                                                                \
    X(archive_read_support_format_tar)                                                                                 \
    X(archive_read_support_format_gnutar)                                                                              \
    X(archive_read_support_format_cpio)                                                                                \
    X(archive_read_support_format_raw)                                                                                 \
    X(archive_read_set_callback_data)                                                                                  \
    X(archive_read_set_read_callback)                                                                                  \
    X(archive_read_set_seek_callback)                                                                                  \
    X(archive_read_set_skip_callback)                                                                                  \
    X(archive_read_open1)                                                                                              \
    X(archive_read_next_header)                                                                                        \
    X(archive_read_data)                                                                                               \
    X(archive_error_string)                                                                                            \
    X(archive_set_error)                                                                                               \
    X(archive_format)                                                                                                  \
    X(archive_filter_code)                                                                                             \
    X(archive_entry_filetype)                                                                                          \
    X(archive_entry_pathname)                                                                                          \
    X(archive_entry_size_is_set)                                                                                       \
    X(archive_entry_size)                                                                                              \
    X(archive_entry_mtime_is_set)                                                                                      \
    X(archive_entry_mtime)                                                                                             \
    X(archive_entry_mtime_nsec)

struct TLibArchive {
#define ZOLV_LIBARCHIVE_POINTER(name) decltype(&::name) name = nullptr;
    ZOLV_LIBARCHIVE_FUNCTIONS(ZOLV_LIBARCHIVE_POINTER)
#undef ZOLV_LIBARCHIVE_POINTER
};

// The library, loaded on the first call (from any thread; later calls only read). Null when it
// cannot be loaded or lacks a function, with the reason in error.
const TLibArchive *LibArchive(QString *error = nullptr);
