<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="cs_CZ">
<context>
    <name>Module1</name>
    <message>
        <source>The serial library RS232 (%1) has no routine %2.</source>
        <translation>Sériová knihovna RS232 (%1) nemá funkci %2.</translation>
    </message>
    <message>
        <source>The serial library RS232 cannot be loaded, so no port can be opened: %1</source>
        <translation>Sériovou knihovnu RS232 nelze načíst, proto nelze otevřít žádný port: %1</translation>
    </message>
</context>
<context>
    <name>Tooltips</name>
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
        <translation>parita mark (1)</translation>
    </message>
    <message>
        <source>space parity</source>
        <translation>parita space (0)</translation>
    </message>
    <message>
        <source>1 stop bit</source>
        <translation>1 stop bit</translation>
    </message>
    <message>
        <source>1.5 stop bits</source>
        <translation>1,5 stop bitu</translation>
    </message>
    <message>
        <source>2 stop bits</source>
        <translation>2 stop bity</translation>
    </message>
    <message>
        <source>port</source>
        <translation>port</translation>
    </message>
    <message>
        <source>baud rate</source>
        <translation>rychlost</translation>
    </message>
    <message>
        <source>parity code</source>
        <translation>kód parity</translation>
    </message>
    <message>
        <source>data bits</source>
        <translation>datové bity</translation>
    </message>
    <message>
        <source>stop-bits code</source>
        <translation>kód stop bitů</translation>
    </message>
    <message>
        <source>buffer number</source>
        <translation>velikost bufferu</translation>
    </message>
    <message>
        <source>parity code %1</source>
        <translation>kód parity %1</translation>
    </message>
    <message>
        <source>stop-bits code %1</source>
        <translation>kód stop bitů %1</translation>
    </message>
    <message>
        <source>there is no such port; ports are COM1 to COM%1</source>
        <translation>takový port není; porty jsou COM1 až COM%1</translation>
    </message>
    <message>
        <source>no serial port is there (the system lists %1); set RS232_COM%2 to a device to choose one</source>
        <translation>žádný sériový port tu není (počet portů v systému: %1); zařízení zvolíte proměnnou RS232_COM%2</translation>
    </message>
    <message>
        <source>the baud rate %1 is not a rate; it must be above 0</source>
        <translation>rychlost %1 není rychlost; musí být větší než 0</translation>
    </message>
    <message>
        <source>the parity code %1 is none of 0 none, 1 odd, 2 even, 3 mark, 4 space</source>
        <translation>kód parity %1 není žádný z 0 žádná, 1 lichá, 2 sudá, 3 mark, 4 space</translation>
    </message>
    <message>
        <source>%1 data bits is not a setting; a serial port has 5 to 8</source>
        <translation>%1 datových bitů nelze nastavit; sériový port jich má 5 až 8</translation>
    </message>
    <message>
        <source>the stop-bits code %1 is none of 0 one, 1 one and a half, 2 two</source>
        <translation>kód stop bitů %1 není žádný z 0 jeden, 1 jeden a půl, 2 dva</translation>
    </message>
    <message>
        <source>one and a half stop bits go only with 5 data bits, not %1</source>
        <translation>jeden a půl stop bitu jde jen s 5 datovými bity, ne s %1</translation>
    </message>
    <message>
        <source>two stop bits go only with 6 to 8 data bits, not 5</source>
        <translation>dva stop bity jdou jen s 6 až 8 datovými bity, ne s 5</translation>
    </message>
    <message>
        <source>the device does not exist; is the cable plugged in?</source>
        <translation>zařízení neexistuje; je kabel zapojený?</translation>
    </message>
    <message>
        <source>the port is busy: another program has it open</source>
        <translation>port je obsazený: má ho otevřený jiný program</translation>
    </message>
    <message>
        <source>the port is busy: program %1 has it locked (%2)</source>
        <translation>port je obsazený: zamkl ho program %1 (%2)</translation>
    </message>
    <message>
        <source>the port is locked by %1, left by program %2, which has ended; remove that file (sudo rm %1)</source>
        <translation>port zamyká soubor %1, který zůstal po ukončeném programu %2; smažte ho (sudo rm %1)</translation>
    </message>
    <message>
        <source>permission denied; join the dialout group (sudo usermod -aG dialout $USER) and log in again</source>
        <translation>přístup odepřen; přidejte se do skupiny dialout (sudo usermod -aG dialout $USER) a znovu se přihlaste</translation>
    </message>
    <message>
        <source>cannot be opened: %1</source>
        <translation>nelze otevřít: %1</translation>
    </message>
    <message>
        <source>is not a serial port: %1</source>
        <translation>není sériový port: %1</translation>
    </message>
    <message>
        <source>cannot be set up: %1</source>
        <translation>nelze nastavit: %1</translation>
    </message>
    <message>
        <source>refuses these line settings: it runs at %1 data bits, %2, %3; asked %4 data bits, %5, %6</source>
        <translation>odmítá toto nastavení linky: běží s %1 datovými bity, %2, %3; požadováno %4 datových bitů, %5, %6</translation>
    </message>
    <message>
        <source>refuses the baud rate %1: %2</source>
        <translation>odmítá rychlost %1: %2</translation>
    </message>
    <message>
        <source>refuses the baud rate %1 or these line settings: %2</source>
        <translation>odmítá rychlost %1 nebo toto nastavení linky: %2</translation>
    </message>
    <message>
        <source>refuses the baud rate %1: the device runs at %2 baud</source>
        <translation>odmítá rychlost %1: zařízení běží na %2 Bd</translation>
    </message>
    <message>
        <source>the device went away (cable pulled?); receiving stopped, open the port again when it is back</source>
        <translation>zařízení zmizelo (vytažený kabel?); příjem se zastavil, až bude zpět, otevřete port znovu</translation>
    </message>
    <message>
        <source>%1 is not a byte; nothing was sent</source>
        <translation>%1 není bajt; nic se neodeslalo</translation>
    </message>
    <message>
        <source>nothing is there (the system lists 1 serial port)</source>
        <translation>nic tu není (systém má 1 sériový port)</translation>
    </message>
    <message>
        <source>nothing is there (the system lists %1 serial ports)</source>
        <translation>nic tu není (počet sériových portů v systému: %1)</translation>
    </message>
    <message>
        <source>%1, which does not exist</source>
        <translation>%1, které neexistuje</translation>
    </message>
    <message>
        <source>%1, which the system does not list</source>
        <translation>%1, které systém neuvádí</translation>
    </message>
    <message>
        <source>the byte %1 was not sent: the device took nothing within %2 ms</source>
        <translation>bajt %1 nebyl odeslán: zařízení za %2 ms nic nepřevzalo</translation>
    </message>
    <message>
        <source>the device does not exist; the system lists %1: set RS232_COM%2 to one of them to use it as COM%2</source>
        <translation>zařízení neexistuje; systém uvádí %1: nastavte RS232_COM%2 na jedno z nich, aby sloužilo jako COM%2</translation>
    </message>
    <message>
        <source>reason %1 (%2)</source>
        <translation>důvod %1 (%2)</translation>
    </message>
    <message>
        <source>The %1 &quot;%2&quot; is too large to be read as a number.</source>
        <translation>V seznamu „%1“ je „%2“: číslo je příliš velké, než aby se dalo přečíst.</translation>
    </message>
    <message>
        <source>The %1 &quot;%2&quot; is too large to be read as a port number.</source>
        <translation>V seznamu „%1“ je „%2“: číslo je příliš velké na číslo portu.</translation>
    </message>
    <message>
        <source>The %1 &quot;%2&quot; names no port: the port is its number And 7, which is 0. Pick COM1 to COM7.</source>
        <translation>V seznamu „%1“ je „%2“: to není žádný port, port je jeho číslo And 7, a to je 0. Vyberte COM1 až COM7.</translation>
    </message>
    <message>
        <source>The %1 &quot;%2&quot; does not fit: it must lie within -2147483648 to 2147483647.</source>
        <translation>V seznamu „%1“ je „%2“: to se nevejde, musí to být od -2147483648 do 2147483647.</translation>
    </message>
    <message>
        <source>The %1 &quot;%2&quot; does not fit: it must lie within -32768 to 32767.</source>
        <translation>V seznamu „%1“ je „%2“: to se nevejde, musí to být od -32768 do 32767.</translation>
    </message>
    <message>
        <source>%1 baud, %2 data bits, %3, %4</source>
        <translation>%1 Bd, %2 datových bitů, %3, %4</translation>
    </message>
    <message>
        <source>. Plug the cable back in and click &quot;Otevřít COM&quot;.</source>
        <translation>. Zapojte kabel zpět a klikněte na „Otevřít COM“.</translation>
    </message>
    <message>
        <source>is not a network address; write rfc2217://HOST:PORT</source>
        <translation>není síťová adresa; napište rfc2217://POČÍTAČ:PORT</translation>
    </message>
    <message>
        <source>the host %1 is not known: %2</source>
        <translation>počítač %1 není znám: %2</translation>
    </message>
    <message>
        <source>nothing listens there; is the server running?</source>
        <translation>nikdo tam nenaslouchá; běží server?</translation>
    </message>
    <message>
        <source>the server does not answer within %1 ms</source>
        <translation>server neodpovídá do %1 ms</translation>
    </message>
    <message>
        <source>the server does not answer the line settings (is it an RFC 2217 server?)</source>
        <translation>server neodpovídá na nastavení linky (je to server RFC 2217?)</translation>
    </message>
    <message>
        <source>the server closed the connection; receiving stopped, open the port again when it is back</source>
        <translation>server ukončil spojení; příjem se zastavil, až bude zpět, otevřete port znovu</translation>
    </message>
    <message>
        <source>the server closed the connection at once; is the port in use by someone else?</source>
        <translation>server spojení hned ukončil; nepoužívá port někdo jiný?</translation>
    </message>
    <message>
        <source>the device of COM%1 (%2) is not plugged in; COM%1 stays with it and opens no other port</source>
        <translation>zařízení portu COM%1 (%2) není připojeno; COM%1 na něj čeká a jiný port neotevře</translation>
    </message>
    <message>
        <source>the server refuses Com Port Control: it serves no serial port (is it an RFC 2217 server?)</source>
        <translation>server odmítá ovládání portu (Com Port Control): neposkytuje žádný sériový port (je to server RFC 2217?)</translation>
    </message>
    <message>
        <source>the server sent more than %1 bytes before it answered the line settings</source>
        <translation>server poslal přes %1 bajtů dřív, než odpověděl na nastavení linky</translation>
    </message>
    <message>
        <source>%1 on was not sent: the server has not taken what was sent before</source>
        <translation>zapnutí %1 nebylo odesláno: server nepřevzal, co bylo odesláno dřív</translation>
    </message>
    <message>
        <source>%1 off was not sent: the server has not taken what was sent before</source>
        <translation>vypnutí %1 nebylo odesláno: server nepřevzal, co bylo odesláno dřív</translation>
    </message>
</context>
</TS>
