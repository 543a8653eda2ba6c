// Resource requests: a name is served from the disk when a file of that name
// opens (the last component in any ASCII case), else from the resource pack
// appended to a base file (normally the program itself). Pack entries are
// unpacked into a memory block, named by a memory name, or into a temporary
// file. Two packs exist: the music pack for the music command and the general
// pack for every other resource.
#pragma once

#include <cstdint>

#include "core/rt_string.h"
#include "files/file_stream.h"

// A node of the pack's entry list. Nothing in the system adds nodes; a reset
// frees whatever the list holds.
struct FilePackEntry {
    FilePackEntry* next = nullptr;
};

struct FilePack {
    // 1: the pack is searched; 0: found unusable, skipped until the next reset.
    uint8_t enabled = 1;
    // The file (or memory name) the pack is appended to; empty: no pack.
    char base_path[file_path_room] = {};
    // The temporary file holding the last extract; empty when there is none.
    char temp_path[file_path_room] = {};
    // The last extract in memory; null when there is none. The bytes belong
    // to the memory-block registry under buffer_handle, so a stream that
    // still reads them keeps them alive after the pack has dropped them.
    uint8_t* buffer = nullptr;
    FilePackEntry* entries = nullptr;
    uint32_t buffer_handle = 0;

    FilePack() = default;
    FilePack(FilePack const&) = delete;
    FilePack& operator=(FilePack const&) = delete;
    ~FilePack();

    // 1 and out (file_path_room bytes) = the name to open: name itself when
    // such a file exists, else a memory name (to_memory) or a temporary file
    // holding the pack entry of name's base name; 0 when the request cannot
    // be served (out emptied or unchanged, see the failure table). Every
    // request but one for a memory name first drops the previous extract.
    // name and out may be the same buffer.
    int resolve(char const* name, char* out, bool to_memory);

    // Enabled again, the extract dropped (its temporary file removed), the
    // entry list freed, both paths emptied.
    void reset();

    // Drops the last extract: the memory block is withdrawn (streams that
    // read it keep their reference), the temporary file removed.
    void drop_extract();
};

// The two packs, created by start-up and freed at program end. Null before
// start-up: requests are then answered from the disk only.
extern FilePack* file_music_pack;
extern FilePack* file_general_pack;

// Resets both packs (those that exist) and sets their base paths.
void file_set_pack_paths(RtString const& general_base, RtString const& music_base);
void file_set_pack_paths(char const* general_base, char const* music_base);

// Where temporary extracts go, with a trailing '/'. On the console this is
// the SD card ("/mnt/sd/"). Until set, it is the SORVEL_TEMP_DIR environment
// variable when that is set, else a private directory made on first use and
// removed at exit. The text is copied; null or empty goes back to that
// default.
void file_pack_set_temp_dir(char const* dir);
char const* file_pack_temp_dir();
