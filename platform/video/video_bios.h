// The video BIOS (interrupt 10h) of the card: the VGA mode set and DAC call, and the VESA BIOS
// Extensions 2.0. Both ways in reach this one BIOS: interrupt10 (issued from protected mode and
// reflected) and DPMI 0300h (a simulated real-mode interrupt whose ES:DI buffers lie in
// conventional memory).
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

class VideoCard;

// The memory the BIOS's callers hand it buffers in (the machine's address space). A range that
// is not there is the caller's fault: pointer() does not return then.
class BiosMemory {
  public:
    virtual ~BiosMemory() = default;
    virtual std::uint8_t* pointer(std::uint32_t address, std::size_t length) = 0;
};

// The registers a BIOS call reads and writes, with byte and word views.
struct BiosRegisters {
    std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
    std::uint32_t buffer = 0;  // the flat address ES:DI designates

    std::uint16_t ax() const { return static_cast<std::uint16_t>(eax); }
    std::uint8_t ah() const { return static_cast<std::uint8_t>(eax >> 8); }
    std::uint8_t al() const { return static_cast<std::uint8_t>(eax); }
    std::uint16_t bx() const { return static_cast<std::uint16_t>(ebx); }
    std::uint8_t bh() const { return static_cast<std::uint8_t>(ebx >> 8); }
    std::uint8_t bl() const { return static_cast<std::uint8_t>(ebx); }
    std::uint16_t cx() const { return static_cast<std::uint16_t>(ecx); }
    std::uint8_t ch() const { return static_cast<std::uint8_t>(ecx >> 8); }
    std::uint8_t cl() const { return static_cast<std::uint8_t>(ecx); }
    std::uint16_t dx() const { return static_cast<std::uint16_t>(edx); }
    std::uint8_t dh() const { return static_cast<std::uint8_t>(edx >> 8); }

    void setAx(std::uint16_t value) { eax = (eax & 0xFFFF0000u) | value; }
    void setBx(std::uint16_t value) { ebx = (ebx & 0xFFFF0000u) | value; }
    void setCx(std::uint16_t value) { ecx = (ecx & 0xFFFF0000u) | value; }
    void setDx(std::uint16_t value) { edx = (edx & 0xFFFF0000u) | value; }
};

class VideoBios {
  public:
    VideoBios(VideoCard& card, BiosMemory& memory) : card_(card), memory_(memory) {}

    void interrupt10(BiosRegisters& registers);

  private:
    void setVgaMode(BiosRegisters& registers);
    void setDacRegister(const BiosRegisters& registers);

    // VBE, AH = 4Fh (video_bios_vbe.cpp). Each sets AX to the VBE status.
    void vbe(BiosRegisters& registers);
    void controllerInformation(BiosRegisters& registers);
    void modeInformation(BiosRegisters& registers);
    void setVbeMode(BiosRegisters& registers);
    void windowControl(BiosRegisters& registers);
    void scanLineLength(BiosRegisters& registers);
    void displayStart(BiosRegisters& registers);

    VideoCard& card_;
    BiosMemory& memory_;
};

}  // namespace pc
