// DOS services (INT 21h) as calls: the ones the programs use.
//
//  AH   service                    here
//  25h  set interrupt vector       setVector
//  35h  get interrupt vector       getVector
//  3Dh  open existing file         open
//  3Eh  close file handle          close
//  3Fh  read from file             read
//  42h  move file pointer (seek)   seek
//  4Ch  terminate with exit code   terminate (throws ProgramExit)
//
// Each call charges the profile's BIOS/DOS call cost; reads also charge the
// disk transfer, 1 us per byte.
//
// Files: the current directory of the run is a host directory, and only the
// files directly in it are reachable. A name with a drive, a path separator
// ("\" or "/") or ".." is refused as "file not found", as is a missing file
// and a symbolic link that leads out of the directory (one to another file in
// it is followed). Only regular files open; a directory, FIFO or device is
// "access denied", found without waiting. A position past 32 bits (a host
// file of 4 GiB or more) is reported in DX:AX as FFFFFFFFh.
// Names match case-insensitively (DOS names are upper case, host files may be
// "standard.bnk" or "STANDARD.BNK"). A host file without any write permission
// bit counts as read-only (the DOS read-only attribute), so opening it with
// access mode 1 or 2 is refused even for a host superuser. Nothing is ever
// written: there is no write call, and mode 1 and 2 files are opened for
// reading on the host.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "pc/machine_part.h"
#include "pc/types.h"

namespace pc {

class Machine;

// DOS error codes (AX with the carry flag set).
enum class DosError : std::uint16_t {
    InvalidFunction = 0x01,
    FileNotFound = 0x02,
    TooManyOpenFiles = 0x04,
    AccessDenied = 0x05,
    InvalidHandle = 0x06,
    InvalidAccessCode = 0x0C,
};

// Register results of a call: carry set means AX holds an error code.
struct DosResult {
    bool carry = false;
    std::uint16_t ax = 0;
    std::uint16_t dx = 0;  // high word of a seek position

    bool ok() const { return !carry; }
    DosError error() const { return static_cast<DosError>(ax); }
    std::uint32_t position() const { return (std::uint32_t{dx} << 16) | ax; }  // DX:AX after a seek
};

// Where the INT 21h vector points: DOS's entry in its own code segment.
constexpr FarPtr kDosEntry{0x40EB, 0x0118};

class Dos final : public MachinePart {
public:
    static constexpr std::uint16_t kFirstHandle = 5;  // 0-4 are the standard devices
    static constexpr std::size_t kMaxOpenFiles = 20;  // the standard five included
    static constexpr Nanoseconds kDiskByteNs = 1'000;

    explicit Dos(Machine& machine);
    ~Dos();
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    void powerOn() override;  // INT 21h vector set, no files open

    // The host directory that is the run's current directory (default: the
    // process's working directory).
    void setCurrentDirectory(const std::filesystem::path& directory);

    FarPtr getVector(std::uint8_t n);                // 35h
    void setVector(std::uint8_t n, FarPtr handler);  // 25h

    // 3Dh: access mode 0 read, 1 write, 2 read/write (bits 0-2; sharing bits
    // are ignored). AX = handle.
    DosResult open(std::string_view name, std::uint8_t accessMode);
    // 3Fh: AX = bytes read, 0 at the end of the file.
    DosResult read(std::uint16_t handle, std::uint8_t* buffer, std::uint16_t count);
    // 42h: origin 0 start, 1 current position, 2 end. DX:AX = new position.
    DosResult seek(std::uint16_t handle, std::uint8_t origin, std::int32_t offset);
    DosResult close(std::uint16_t handle);  // 3Eh

    // 4Ch: open files are closed, then ProgramExit unwinds to the host.
    [[noreturn]] void terminate(std::uint8_t code);

    std::size_t openFileCount() const;

private:
    struct OpenFile {
        int fd = -1;  // host descriptor, -1 while the slot is free
        std::int64_t position = 0;
    };
    static constexpr std::size_t kFileSlots = kMaxOpenFiles - kFirstHandle;

    OpenFile* file(std::uint16_t handle);
    void closeAll();
    void charge();

    Machine& machine_;
    std::filesystem::path directory_;
    std::array<OpenFile, kFileSlots> files_{};
};

}  // namespace pc
