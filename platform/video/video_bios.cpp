#include "platform/video/video_bios.h"

#include "platform/video/video_card.h"

namespace pc {

void VideoBios::interrupt10(BiosRegisters& registers) {
    if (registers.ah() == 0x00) {
        setVgaMode(registers);
    } else if (registers.ax() == 0x1010) {
        setDacRegister(registers);
    } else if (registers.ah() == 0x4F && card_.hasVbe()) {
        vbe(registers);
    }
    // Anything else is a service this BIOS does not offer: the registers come back unchanged.
}

// AH = 00h set video mode: AL = mode, bit 7 set keeps video memory. The card knows the text mode
// 03h and the 256-colour mode 13h; other mode numbers are ignored.
void VideoBios::setVgaMode(BiosRegisters& registers) {
    const std::uint8_t mode = registers.al() & 0x7F;
    const bool clear = (registers.al() & 0x80) == 0;
    if (mode == 0x03) {
        card_.setTextMode(clear);
    } else if (mode == 0x13) {
        card_.setVgaMode(clear);
    }
}

// AX = 1010h set one DAC register: BX = register, DH = red, CH = green, CL = blue. The BIOS
// does what a program would do at the ports: index to 3C8h, three values to 3C9h.
void VideoBios::setDacRegister(const BiosRegisters& registers) {
    VgaDac& dac = card_.dac();
    dac.setWriteIndex(registers.bl());
    dac.writeData(registers.dh());
    dac.writeData(registers.ch());
    dac.writeData(registers.cl());
}

}  // namespace pc
