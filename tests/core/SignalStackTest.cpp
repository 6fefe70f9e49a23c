#include "core/SignalStack.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <thread>

namespace {

stack_t CurrentStack()
{
    stack_t stack{};
    sigaltstack(nullptr, &stack);
    return stack;
}

// Whatever stack the thread had before (the sanitizer's own, or none) is back
// once the object goes: the sanitizer frees the one it finds at the thread's end.
TEST(SignalStack, HoldsAStackForItsLifeAndPutsTheEarlierOneBack)
{
    const auto check = [](const char *how) {
        const stack_t before = CurrentStack();
        {
            const TSignalStack stack;
            ASSERT_TRUE(stack.IsInstalled()) << how;
            const stack_t during = CurrentStack();
            EXPECT_EQ(during.ss_sp, stack.Base()) << how;
            EXPECT_EQ(during.ss_size, TSignalStack::UsableSize()) << how;
            EXPECT_FALSE(during.ss_flags & SS_DISABLE) << how;
            EXPECT_GE(during.ss_size, static_cast<std::size_t>(sysconf(_SC_MINSIGSTKSZ))) << how;
            // The memory is there to be used.
            static_cast<volatile char *>(const_cast<void *>(stack.Base()))[0] = 1;
        }
        const stack_t after = CurrentStack();
        EXPECT_EQ(after.ss_flags & SS_DISABLE, before.ss_flags & SS_DISABLE) << how;
        if (!(before.ss_flags & SS_DISABLE)) {
            EXPECT_EQ(after.ss_sp, before.ss_sp) << how;
            EXPECT_EQ(after.ss_size, before.ss_size) << how;
        }
    };
    std::thread([&] { check("thread as started"); }).join();
    std::thread([&] {
        // A thread without any stack before.
        stack_t none{};
        none.ss_flags = SS_DISABLE;
        const stack_t earlier = CurrentStack();
        sigaltstack(&none, nullptr);
        check("thread without a stack");
        sigaltstack(&earlier, nullptr);
    }).join();
}

} // namespace
