<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="cs_CZ">
<context>
    <name>BoardConsole</name>
    <message>
        <source>on the wire: %1</source>
        <translation>na lince: %1</translation>
    </message>
    <message>
        <source>in the register: %1</source>
        <translation>v registru: %1</translation>
    </message>
    <message>
        <source>picaxe-board: --baud needs a rate above 0, not %1</source>
        <translation>picaxe-board: --baud chce rychlost větší než 0, ne %1</translation>
    </message>
    <message>
        <source>picaxe-board: a PICAXE with a CD4094 is on %1</source>
        <translation>picaxe-board: PICAXE s CD4094 je na %1</translation>
    </message>
    <message>
        <source>Open it in the terminal as COM1 with RS232_COM1=%1</source>
        <translation>V terminálu ho otevřete jako COM1 s RS232_COM1=%1</translation>
    </message>
    <message>
        <source>It listens at %1 baud only.</source>
        <translation>Poslouchá jen na %1 Bd.</translation>
    </message>
    <message>
        <source>picaxe-board: cannot write %1</source>
        <translation>picaxe-board: nelze zapsat %1</translation>
    </message>
    <message>
        <source>picaxe-board: cannot start %1: %2</source>
        <translation>picaxe-board: nelze spustit %1: %2</translation>
    </message>
    <message>
        <source>picaxe-board: --frame needs data bits 5 to 8, a parity N, O, E, M or S and stop bits 1, 1.5 or 2, such as 8N1, not %1</source>
        <translation>picaxe-board: --frame potřebuje datové bity 5 až 8, paritu N, O, E, M nebo S a stop bity 1, 1.5 nebo 2, například 8N1, ne %1</translation>
    </message>
    <message>
        <source>picaxe-board: --rfc2217 needs a port 0 to 65535, not %1</source>
        <translation>picaxe-board: --rfc2217 potřebuje port 0 až 65535, ne %1</translation>
    </message>
    <message>
        <source>It listens in the frame %1 only.</source>
        <translation>Poslouchá jen v rámci %1.</translation>
    </message>
</context>
<context>
    <name>BoardLine</name>
    <message>
        <source>picaxe-board: cannot make a pseudo-terminal: %1</source>
        <translation>picaxe-board: nelze vytvořit pseudoterminál: %1</translation>
    </message>
    <message>
        <source>picaxe-board: Windows has no pseudo-terminals; use --rfc2217 PORT or --terminal</source>
        <translation>picaxe-board: Windows nemají pseudoterminály; použijte --rfc2217 PORT nebo --terminal</translation>
    </message>
    <message>
        <source>picaxe-board: cannot serve on 127.0.0.1:%1: %2</source>
        <translation>picaxe-board: nelze naslouchat na 127.0.0.1:%1: %2</translation>
    </message>
</context>
<context>
    <name>BoardWindow</name>
    <message>
        <source>Open in the terminal: %1</source>
        <translation>Otevřete v terminálu: %1</translation>
    </message>
    <message>
        <source>Latched: nothing yet</source>
        <translation>Zachyceno: zatím nic</translation>
    </message>
    <message>
        <source>Bytes that arrived</source>
        <translation>Přijaté bajty</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Záznam</translation>
    </message>
    <message>
        <source>Latched: %1 = %2</source>
        <translation>Zachyceno: %1 = %2</translation>
    </message>
</context>
<context>
    <name>Diagrams</name>
    <message>
        <source>glitch</source>
        <translation>zákmit</translation>
    </message>
    <message>
        <source>framing error</source>
        <translation>chyba rámce</translation>
    </message>
    <message>
        <source>latched %1</source>
        <translation>zachyceno %1</translation>
    </message>
    <message>
        <source>start</source>
        <translation>start</translation>
    </message>
    <message>
        <source>parity</source>
        <translation>parita</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>stop</translation>
    </message>
    <message>
        <source>On the wire</source>
        <translation>Na lince</translation>
    </message>
    <message>
        <source>In the register</source>
        <translation>V registru</translation>
    </message>
    <message>
        <source>strobe</source>
        <translation>strobe</translation>
    </message>
    <message>
        <source>data</source>
        <translation>data</translation>
    </message>
    <message>
        <source>clock</source>
        <translation>hodiny</translation>
    </message>
    <message>
        <source>sent at %1 baud: start 0, bits %2</source>
        <translation>posláno na %1 Bd: start 0, bity %2</translation>
    </message>
    <message>
        <source>, parity %1</source>
        <translation>, parita %1</translation>
    </message>
    <message>
        <source>, stop %1</source>
        <translation>, stop %1</translation>
    </message>
    <message>
        <source>start 1, a glitch, nothing latched</source>
        <translation>start 1, zákmit, nic nezachyceno</translation>
    </message>
    <message>
        <source>%1, stop 0, a framing error, nothing latched</source>
        <translation>%1, stop 0, chyba rámce, nic nezachyceno</translation>
    </message>
    <message>
        <source>%1, latched %2</source>
        <translation>%1, zachyceno %2</translation>
    </message>
    <message>
        <source>; sampled at %1 baud: %2</source>
        <translation>; vzorkováno na %1 Bd: %2</translation>
    </message>
    <message>
        <source>; sampled again from the fall at bit time %1: %2</source>
        <translation>; znovu vzorkováno od sestupné hrany v bitovém čase %1: %2</translation>
    </message>
    <message>
        <source>nothing latched; Q1–Q8 stay as they were</source>
        <translation>nic nezachyceno; Q1–Q8 zůstávají, jak byly</translation>
    </message>
    <message>
        <source>data %1 clocked in, most significant bit first, then the strobe: Q1–Q8 %2 (%3)</source>
        <translation>data %1 nasunuta hodinami, nejvyšší bit první, pak strobe: Q1–Q8 %2 (%3)</translation>
    </message>
    <message>
        <source>none lit</source>
        <translation>nesvítí nic</translation>
    </message>
    <message>
        <source>%1 lit</source>
        <translation>svítí %1</translation>
    </message>
    <message>
        <source>nothing</source>
        <translation>nic</translation>
    </message>
    <message>
        <source>listening at %1 baud</source>
        <translation>poslouchá na %1 Bd</translation>
    </message>
    <message>
        <source>a byte arrived garbled beyond reading (framing error)</source>
        <translation>bajt přišel tak zkomolený, že ho nelze přečíst (chyba rámce)</translation>
    </message>
    <message>
        <source>received %1, answered &quot;%2&quot;</source>
        <translation>přijato %1, odpověď „%2“</translation>
    </message>
    <message>
        <source>%1, parity %2 disagrees, a parity error, nothing latched</source>
        <translation>%1, parita %2 nesouhlasí, chyba parity, nic nezachyceno</translation>
    </message>
    <message>
        <source>no parity</source>
        <translation>bez parity</translation>
    </message>
    <message>
        <source>odd parity</source>
        <translation>lichá parita</translation>
    </message>
    <message>
        <source>even parity</source>
        <translation>sudá parita</translation>
    </message>
    <message>
        <source>mark parity</source>
        <translation>parita 1 (mark)</translation>
    </message>
    <message>
        <source>space parity</source>
        <translation>parita 0 (space)</translation>
    </message>
    <message>
        <source>the terminal sends %1 baud, the board listens at %2</source>
        <translation>terminál posílá %1 Bd, deska poslouchá na %2</translation>
    </message>
    <message>
        <source>the terminal sends %1 data bits with %2, the board expects %3 with %4</source>
        <translation>terminál posílá %1 datových bitů (%2), deska čeká %3 (%4)</translation>
    </message>
    <message>
        <source>settings differ: %1</source>
        <translation>nastavení se liší: %1</translation>
    </message>
    <message>
        <source>parity error</source>
        <translation>chyba parity</translation>
    </message>
</context>
<context>
    <name>Lamp</name>
    <message>
        <source>on</source>
        <translation>svítí</translation>
    </message>
    <message>
        <source>off</source>
        <translation>nesvítí</translation>
    </message>
</context>
</TS>
