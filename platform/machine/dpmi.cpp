// The DPMI host's services (int 31h) the programs call, and the interrupts it reflects to the
// real-mode BIOS.
#include "platform/machine/address_space.h"
#include "platform/machine/dos.h"
#include "platform/machine/dos_memory.h"
#include "platform/machine/machine.h"
#include "platform/video/video_bios.h"

namespace pc {

// 0100h allocate DOS memory: BX = paragraphs; returns AX = segment, DX = selector.
bool dpmiAllocateDosMemory(std::uint16_t paragraphs, DosMemoryBlock& block) {
    const std::optional<DosMemory::Block> allocated =
        Machine::current().dosMemory().allocate(paragraphs);
    if (!allocated) {
        return false;
    }
    block.segment = allocated->segment;
    block.selector = allocated->selector;
    return true;
}

// 0101h free DOS memory: DX = selector.
bool dpmiFreeDosMemory(std::uint16_t selector) {
    return Machine::current().dosMemory().free(selector);
}

// 0300h simulate a real-mode interrupt: BL = interrupt, ES:EDI = the register structure. The
// only real-mode service in this PC is the video BIOS; its buffers are at ES x 16 + DI.
bool dpmiSimulateRealModeInterrupt(std::uint8_t interruptNumber, VbeRegisters& registers) {
    if (interruptNumber != 0x10) {
        return false;
    }
    BiosRegisters bios{registers.eax, registers.ebx, registers.ecx, registers.edx,
                       static_cast<std::uint32_t>(registers.es) * 16 + (registers.edi & 0xFFFF)};
    Machine::current().bios().interrupt10(bios);
    registers.eax = bios.eax;
    registers.ebx = bios.ebx;
    registers.ecx = bios.ecx;
    registers.edx = bios.edx;
    return true;
}

// Interrupt 10h from protected mode: the extender passes buffers by their flat address in EDI.
void interrupt10(Registers& registers) {
    BiosRegisters bios{registers.eax, registers.ebx, registers.ecx, registers.edx, registers.edi};
    Machine::current().bios().interrupt10(bios);
    registers.eax = bios.eax;
    registers.ebx = bios.ebx;
    registers.ecx = bios.ecx;
    registers.edx = bios.edx;
}

// 0800h physical address mapping: BX:CX = physical address, SI:DI = size; returns BX:CX.
bool dpmiMapPhysicalAddress(std::uint32_t physical, std::uint32_t size, std::uint32_t& linear) {
    return Machine::current().memory().mapPhysical(physical, size, linear);
}

}  // namespace pc
