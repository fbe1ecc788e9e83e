// What differs between board models and is not read from the board itself, as pure functions
// of the board ID: no state, no register access, no failure. An ID that is not a current board
// (older boards, kQVB7BoardIDNotFound, unknown IDs) answers as an unknown board, four answers
// of older boards aside. The data behind them is in BoardCapabilityTables.h.
#pragma once

#include <cstdint>

#include "device/QVB7BoardID.h"
#include "system/QVB7Types.h"

// Counts stored in the device information of a found board (count 7 also fills count 10).
std::uint16_t BoardCapabilityCount1(QVB7BoardID id);
std::uint16_t BoardCapabilityCount2(QVB7BoardID id);
std::uint16_t BoardCapabilityCount3(QVB7BoardID id);
std::uint16_t BoardCapabilityCount4(QVB7BoardID id);
std::uint16_t BoardCapabilityCount5(QVB7BoardID id);
std::uint16_t BoardCapabilityCount6(QVB7BoardID id);
std::uint16_t BoardCapabilityCount7(QVB7BoardID id);
std::uint16_t BoardCapabilityCount8(QVB7BoardID id);
std::uint16_t BoardCapabilityCount9(QVB7BoardID id);
std::uint16_t BoardCapabilityCount11(QVB7BoardID id);
std::uint16_t BoardCapabilityCount12(QVB7BoardID id);
std::uint16_t BoardCapabilityCount13(QVB7BoardID id);

// Flags stored in the device information (flag 21 also fills flag 22).
bool BoardCapabilityFlag1(QVB7BoardID id);
bool BoardCapabilityFlag3(QVB7BoardID id);
bool BoardCapabilityFlag5(QVB7BoardID id);
bool BoardCapabilityFlag6(QVB7BoardID id);
bool BoardCapabilityFlag7(QVB7BoardID id);
bool BoardCapabilityFlag8(QVB7BoardID id);
bool BoardCapabilityFlag9(QVB7BoardID id);
bool BoardCapabilityFlag10(QVB7BoardID id);
bool BoardCapabilityFlag11(QVB7BoardID id);
bool BoardCapabilityFlag12(QVB7BoardID id);
bool BoardCapabilityFlag14(QVB7BoardID id);
bool BoardCapabilityFlag20(QVB7BoardID id);
bool BoardCapabilityFlag21(QVB7BoardID id);
// Flag 15: the four-frame geometries 16 and 17 are usable.
bool BoardSupportsQuadFrame(QVB7BoardID id);
// Flag 17: BoardHas3GInput (id, 0).
bool BoardHas3GInput0(QVB7BoardID id);
// Flags 18 and 19: the index-0 answers of the per-index questions.
bool BoardCapabilityFlag18(QVB7BoardID id);
bool BoardCapabilityFlag19(QVB7BoardID id);
// Bits 0 and 6 of the Streams device's capability mask; bit 6 is BoardFeatureBit6ForIndex
// (id, 0).
bool BoardFeatureBit0(QVB7BoardID id);
bool BoardFeatureBit6(QVB7BoardID id);

// Audio.
bool BoardHasAnalogAudioInput(QVB7BoardID id);
bool BoardSupportsAudio96k(QVB7BoardID id);
bool BoardSupportsSixChannelAudio(QVB7BoardID id);
bool BoardSupportsEightChannelAudio(QVB7BoardID id);
std::uint32_t BoardMaxAudioChannels(QVB7BoardID id);
std::uint16_t BoardAudioSystemCount(QVB7BoardID id);
std::uint16_t BoardAudioCount1(QVB7BoardID id);
std::uint16_t BoardAudioCount2(QVB7BoardID id);
std::uint16_t BoardAudioCount3(QVB7BoardID id);
std::uint16_t BoardAudioCount4(QVB7BoardID id);
std::uint16_t BoardAudioCount5(QVB7BoardID id);
std::uint16_t BoardAudioCount6(QVB7BoardID id);
std::uint16_t BoardAudioCount7(QVB7BoardID id);
std::uint16_t BoardAudioCount8(QVB7BoardID id);
// BoardHasAudioSystem (id, 0): true for every board ID.
bool BoardHasAudioSystem0(QVB7BoardID id);

// Frame memory, registers and card behaviour.
std::uint32_t BoardFrameBufferOffset(QVB7BoardID id);  // bytes
std::uint32_t BoardFrameBufferSize(QVB7BoardID id);    // bytes of one base frame
std::uint32_t BoardFrameBufferCount(QVB7BoardID id);   // base frames
std::uint32_t BoardRegisterCount(QVB7BoardID id);      // saved around a bit-file switch
std::uint32_t BoardCapabilitySize(QVB7BoardID id);
// The output timing offsets are added to the default (true) or subtracted (false).
bool BoardTimingOffsetsAdd(QVB7BoardID id);
// The frame-buffer size code of the channel control register is usable.
bool BoardCanSetFrameBufferSize(QVB7BoardID id);
// Bit-file information is read from the board's flash instead of the driver.
bool BoardHasBitFileInfoInFlash(QVB7BoardID id);

// Formats the board can run: false for every value outside the card's codes.
bool BoardSupportsVideoFormat(QVB7BoardID id, QVB7VideoFormat format);
bool BoardSupportsFrameBufferFormat(QVB7BoardID id, QVB7FrameBufferFormat format);

// Per-index questions: true for the indices below the board's count. 65535 is an index that
// no board has.
bool BoardHas3GInput(QVB7BoardID id, std::uint16_t input);
bool BoardCapabilityFlag18ForIndex(QVB7BoardID id, std::uint16_t index);
bool BoardCapabilityFlag19ForIndex(QVB7BoardID id, std::uint16_t index);
bool BoardHasAudioSystem(QVB7BoardID id, std::uint16_t audioSystem);
bool BoardFeatureBit6ForIndex(QVB7BoardID id, std::uint16_t index);

// The frame memory as the card divides it for a geometry and frame-buffer format: frames of
// BoardFrameBufferSize x m bytes, BoardFrameBufferCount / m of them (0 and 0 on boards without
// frame memory). An active frame always holds the frame of every format the board supports at
// that geometry.
std::uint32_t BoardActiveFrameBufferSize(QVB7BoardID id, QVB7FrameGeometry geometry,
                                         QVB7FrameBufferFormat format);
std::uint32_t BoardActiveFrameBufferCount(QVB7BoardID id, QVB7FrameGeometry geometry,
                                          QVB7FrameBufferFormat format);
// The active count minus 2 in unsigned 32-bit arithmetic: 0xFFFFFFFE on boards without frame
// memory, which callers bound.
std::uint32_t BoardActiveFrameBufferCountMinusTwo(QVB7BoardID id, QVB7FrameGeometry geometry,
                                                  QVB7FrameBufferFormat format);

// The video format of a register state: sets format to 0, then to the format of the state,
// and answers whether it is not 0. smpte372 and progressive count as set when non-zero.
bool VideoFormatFromState(QVB7VideoFormat& format, QVB7FrameRate rate,
                          QVB7FrameGeometry geometry, QVB7Standard standard,
                          std::uint32_t smpte372, std::uint32_t progressive);
