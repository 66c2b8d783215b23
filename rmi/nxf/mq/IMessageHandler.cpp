/*
 * Provides the default handler behaviour, which ignores the block and the stream.
 */
#include "nxf/mq/IMessageHandler.h"

namespace nxf {

void IMessageHandler::onMessage(const CHandle<CMessageBlock>&, CSerializeStream*) {}

} // namespace nxf
