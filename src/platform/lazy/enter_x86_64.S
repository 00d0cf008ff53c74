// The way from a library function's entry to orvanta_lazy_resolve and on to the function.
// Entered by jump from the entry's resolve stub with the group in %r11 and the function's index
// in %r10d, and the caller's arguments still in place: it keeps every register that can carry
// one (%rdi %rsi %rdx %rcx %r8 %r9, %rax for a variadic call's vector count, %xmm0-7), resolves,
// puts them back and jumps to the function as if the caller had called it directly, so
// arguments on the stack and the return address stay where they are.
        .text
        .globl  orvanta_lazy_enter
        .hidden orvanta_lazy_enter
        .type   orvanta_lazy_enter, @function
        .p2align 4
orvanta_lazy_enter:
        .cfi_startproc
        pushq   %rbp
        .cfi_def_cfa_offset 16
        .cfi_offset %rbp, -16
        movq    %rsp, %rbp
        .cfi_def_cfa_register %rbp
        subq    $192, %rsp
        andq    $-16, %rsp
        movq    %rdi, 0(%rsp)
        movq    %rsi, 8(%rsp)
        movq    %rdx, 16(%rsp)
        movq    %rcx, 24(%rsp)
        movq    %r8, 32(%rsp)
        movq    %r9, 40(%rsp)
        movq    %rax, 48(%rsp)
        movdqa  %xmm0, 64(%rsp)
        movdqa  %xmm1, 80(%rsp)
        movdqa  %xmm2, 96(%rsp)
        movdqa  %xmm3, 112(%rsp)
        movdqa  %xmm4, 128(%rsp)
        movdqa  %xmm5, 144(%rsp)
        movdqa  %xmm6, 160(%rsp)
        movdqa  %xmm7, 176(%rsp)
        movq    %r11, %rdi
        movl    %r10d, %esi
        call    orvanta_lazy_resolve
        movq    %rax, %r11
        movq    0(%rsp), %rdi
        movq    8(%rsp), %rsi
        movq    16(%rsp), %rdx
        movq    24(%rsp), %rcx
        movq    32(%rsp), %r8
        movq    40(%rsp), %r9
        movq    48(%rsp), %rax
        movdqa  64(%rsp), %xmm0
        movdqa  80(%rsp), %xmm1
        movdqa  96(%rsp), %xmm2
        movdqa  112(%rsp), %xmm3
        movdqa  128(%rsp), %xmm4
        movdqa  144(%rsp), %xmm5
        movdqa  160(%rsp), %xmm6
        movdqa  176(%rsp), %xmm7
        movq    %rbp, %rsp
        .cfi_def_cfa_register %rsp
        popq    %rbp
        .cfi_def_cfa_offset 8
        jmp     *%r11
        .cfi_endproc
        .size   orvanta_lazy_enter, .-orvanta_lazy_enter

        .section .note.GNU-stack,"",@progbits
