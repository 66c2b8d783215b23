#pragma once

namespace gx {

class Ref;

// Deletes an object whose last reference went (Ref::release). A destructor lets go of what its
// object held, which may end in turn: a chain of holds (a user object whose user object is a
// node whose user object ..., nested containers, a bone's child bones) would recurse a level a
// link, past what the stack takes. Once a few dozen destructors run on the thread, the object
// waits instead, and the outermost deletion deletes the waiting ones before it returns; so a
// chain of any length takes the stack of those few dozen, and each object still goes before
// the release that ended the chain returns.
void deleteUnnested(Ref* object);

} // namespace gx
