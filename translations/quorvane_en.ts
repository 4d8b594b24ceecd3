<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>game</name>
    <message>
        <source>您已选定了该目标，请选定其他目标！(右键取消该目标)</source>
        <translation>You have already picked this tile. Please pick another one! (Right-click it to put it back.)</translation>
    </message>
    <message>
        <source>两者不能对调。对调的范围是纵横方格（详细请右键查询规则）</source>
        <translation>These two cannot be swapped: swaps go along rows and columns only (right-click for the rules)</translation>
    </message>
    <message>
        <source>%1(该结果数值对应的方格已经不存在)</source>
        <extracomment>%1 is the sum of the move, e.g. &quot;91 + 11 = 102(2)&quot;.</extracomment>
        <translation>%1 (the tile bearing this result is already gone)</translation>
    </message>
    <message>
        <source>王者归来，横扫全军</source>
        <translation>Return of the King: the whole board swept clean!</translation>
    </message>
    <message>
        <source>您确定要开始新游戏吗？如果只是想结束游戏和获得最终成绩，那么可以执行【终止清算】命令</source>
        <translation>Are you sure you want to start a new game? If you only want to end this game and get your final score, use the [End and Score] command instead.</translation>
    </message>
    <message>
        <source>总共走了 %1 步，其中消掉方格的有 %2 步，您总共消去了 %3 个方格，台面还有 %4 个方格。<byte value="xd"/>
<byte value="xd"/>
所用时间：%5 平均单耗 %6</source>
        <extracomment>The settlement report. %1 moves made, %2 of them removed a tile, %3 tiles removed, %4 tiles left, %5 the time used, %6 the time per removed tile (durations as &quot;1.5 s&quot;).</extracomment>
        <translation>Moves made: %1, of which %2 removed a tile. Tiles removed: %3; tiles left on the board: %4.<byte value="xd"/>
<byte value="xd"/>
Time taken: %5. Average per tile removed: %6</translation>
    </message>
    <message>
        <source>您已消去全部方格，获得了最终的胜利！！！</source>
        <extracomment>The paragraph that ends the report of a won game.</extracomment>
        <translation>You have cleared every tile from the board: total victory!!!</translation>
    </message>
    <message>
        <source>无（未消去方格）</source>
        <translation>none (no tile removed)</translation>
    </message>
    <message>
        <source>%1 毫秒</source>
        <extracomment>Durations: %1 is a number such as 1.5.</extracomment>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 分</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>%1 时</source>
        <translation>%1 h</translation>
    </message>
    <message>
        <source>%1 天</source>
        <translation>%1 d</translation>
    </message>
    <message>
        <source>%1 周</source>
        <translation>%1 wk</translation>
    </message>
    <message>
        <source>%1 月</source>
        <translation>%1 mo</translation>
    </message>
    <message>
        <source>%1 季</source>
        <translation>%1 qtr</translation>
    </message>
    <message>
        <source>%1 年</source>
        <translation>%1 yr</translation>
    </message>
    <message>
        <source>当前正在演示中，请先终止当前演示再开始新的演示！</source>
        <translation>A replay is already running. Please stop it before you start a new one!</translation>
    </message>
    <message>
        <source>第 %1 步出错(数字超出范围，最小值 1；最大值 100)：%2<byte value="xd"/>
<byte value="xd"/>
请问是否继续自动演示？(继续则忽略此步)</source>
        <extracomment>%1 is the line number, %2 the line as written.</extracomment>
        <translation>Error in step %1 (number out of range: smallest 1, largest 100): %2<byte value="xd"/>
<byte value="xd"/>
Go on with the replay? (This step will be skipped.)</translation>
    </message>
    <message>
        <source>第 %1 步出错(数字不存在)：%2<byte value="xd"/>
<byte value="xd"/>
请问是否继续自动演示？(继续则忽略此步)</source>
        <extracomment>%1 is the line number, %2 the line as written.</extracomment>
        <translation>Error in step %1 (that tile is no longer on the board): %2<byte value="xd"/>
<byte value="xd"/>
Go on with the replay? (This step will be skipped.)</translation>
    </message>
    <message>
        <source>请先复制类似这样格式的文本到剪辑板：<byte value="xd"/>
<byte value="xd"/>
1,91<byte value="xd"/>
91,11<byte value="xd"/>
91,12<byte value="xd"/>
91,13<byte value="xd"/>
<byte value="xd"/>
然后再到步骤编辑框中按下 Ctrl + B 组合键，就可以演示您自定义的走法了<byte value="xd"/>
<byte value="xd"/>
PS：当您的走法也成功消掉全部时，欢迎联系%1（%2）或发送邮件（%3）将您的走法步骤以及个人信息通知作者，作者将在下一个版本录入您的走法到成功走法库中，供展示给其他玩者观摩！</source>
        <extracomment>%1 is the maker&apos;s messenger service, %2 the number there, %3 an e-mail address.</extracomment>
        <translation>First copy a text in this form to the clipboard:<byte value="xd"/>
<byte value="xd"/>
1,91<byte value="xd"/>
91,11<byte value="xd"/>
91,12<byte value="xd"/>
91,13<byte value="xd"/>
<byte value="xd"/>
Then click into the step box and press Ctrl + B to watch your own moves played back.<byte value="xd"/>
<byte value="xd"/>
PS: If your moves clear the whole board too, you are welcome to send them to the author, with a few words about yourself, through %1 (%2) or by e-mail (%3). The author will add them to the winning solutions in the next version, for other players to study!</translation>
    </message>
    <message>
        <source>Talbrisk 即时通</source>
        <extracomment>The maker&apos;s instant messenger service.</extracomment>
        <translation>Talbrisk Messenger</translation>
    </message>
    <message>
        <source>1、作者：Dovrin - 步数：111步 - 亮点：91配对 - 录入时间：2010年9月1日</source>
        <translation>1. By Dovrin - 111 moves - Highlight: pairing with 91 - Added 1 September 2010</translation>
    </message>
    <message>
        <source>2、作者：Dovrin - 步数：101步 - 亮点：刷新上次他本人保持的纪录 - 录入时间：2010年9月2日</source>
        <translation>2. By Dovrin - 101 moves - Highlight: beats his own previous record - Added 2 September 2010</translation>
    </message>
    <message>
        <source>3、作者：Dovrin - 步数：99步 - 亮点：王者归来，继续刷新纪录 - 录入时间：2010年9月2日</source>
        <translation>3. By Dovrin - 99 moves - Highlight: the king returns and breaks the record again - Added 2 September 2010</translation>
    </message>
    <message>
        <source>已撤销第 %1 步：%2</source>
        <extracomment>The title after undo. %1 is the number of the move taken back, %2 the move as the step log writes it, e.g. &quot;33,56&quot;.</extracomment>
        <translation>Move %1 undone: %2</translation>
    </message>
    <message>
        <source>已重做第 %1 步：%2</source>
        <extracomment>The title after redo. %1 is the number of the move played again, %2 the move, e.g. &quot;33,56&quot;.</extracomment>
        <translation>Move %1 redone: %2</translation>
    </message>
    <message>
        <source>本局得到的帮助：撤销 %1 次，提示 %2 次，演示余下走法 %3 步。</source>
        <extracomment>The paragraph that ends the report of a game in which the player had help. %1 undos, %2 hints, %3 moves played by &quot;finish the game&quot;.</extracomment>
        <translation>Help in this game: %1 undo(s), %2 hint(s), %3 move(s) played by Finish the Game.</translation>
    </message>
</context>
<context>
    <name>window</name>
    <message>
        <source>%1 v%2 - 数字角力游戏  官网：%3</source>
        <extracomment>The window title. %1 is the program&apos;s name, %2 its version, %3 the maker&apos;s web address.</extracomment>
        <translation>%1 v%2 - Number Wrestling Game  Website: %3</translation>
    </message>
    <message>
        <source>%1 v%2 - 数字角力游戏</source>
        <extracomment>The window title before the board is set up. %1 is the program&apos;s name, %2 its version.</extracomment>
        <translation>%1 v%2 - Number Wrestling Game</translation>
    </message>
    <message>
        <source>%1 - 数字角力游戏</source>
        <extracomment>The tray icon&apos;s tip. %1 is the program&apos;s name.</extracomment>
        <translation>%1 - Number Wrestling Game</translation>
    </message>
    <message>
        <source>%1 v%2 - 数字角力游戏<byte value="xd"/>
<byte value="xd"/>
纵横对调，相加消格，以消掉全部方格为胜。<byte value="xd"/>
<byte value="xd"/>
官网：%3</source>
        <extracomment>The about box. %1 is the program&apos;s name, %2 its version, %3 the maker&apos;s web address.</extracomment>
        <translation>%1 v%2 - Number Wrestling Game<byte value="xd"/>
<byte value="xd"/>
Swap along rows and columns, add the numbers, remove tiles: clear the whole board to win.<byte value="xd"/>
<byte value="xd"/>
Website: %3</translation>
    </message>
    <message>
        <source>以纵横的方式，将任意两个数字方格对调（分别点击两个方格），并相加其数值，如有超过一百的，再减去一百，得最后结果，并据此隐匿去结果数值对应的方格。<byte value="xd"/>
<byte value="xd"/>
游戏不限时间，直到将全部方格全部消去或用户自己选择终止，游戏才算结束。<byte value="xd"/>
<byte value="xd"/>
总共有 100 个方格，以消掉全部为最终的获胜！<byte value="xd"/>
<byte value="xd"/>
为了避免懒惰型的“一百溜”作弊行为（就是一直用 100 跟其他匹配），故限定每间隔 2 次以上 100 以外数的对调之后，100 才允许被参与对调一次。<byte value="xd"/>
<byte value="xd"/>
消掉全部的最后对弈：台面上只剩下两个可以对调的方格，并且此两格的相加等于一百，如此才可以两个同时消散，力捧全球冠军之杯！<byte value="xd"/>
<byte value="xd"/>
游戏以方格多寡和所用时间而分优劣，方格越少以及使用的时间越短代表成绩越高。<byte value="xd"/>
<byte value="xd"/>
游戏方法：右键点击菜单项“新游戏”可以开始新的一局，然后点击任意格可以正式开始游戏并计时，右键点击菜单项“终止清算”可以结束游戏并计算您的当前游戏成绩！</source>
        <translation>Swap any two numbered tiles that stand in the same row or the same column (click the one tile, then the other). Their numbers are added, less one hundred when the sum is over one hundred, and the tile that bears the final result disappears from the board.<byte value="xd"/>
<byte value="xd"/>
The game has no time limit: it ends only when every tile has been cleared or when you choose to stop.<byte value="xd"/>
<byte value="xd"/>
There are 100 tiles in all; clear every one of them to win!<byte value="xd"/>
<byte value="xd"/>
To stop the lazy “hundred run” trick (pairing 100 with one tile after another), 100 may take part in a swap again only after more than 2 swaps of other numbers since its last one.<byte value="xd"/>
<byte value="xd"/>
The final duel of a clean sweep: only when the last two tiles on the board can be swapped and add up to exactly one hundred do they vanish together, and the world champion&apos;s cup is yours!<byte value="xd"/>
<byte value="xd"/>
Results are ranked by the tiles left and the time taken: the fewer tiles and the shorter the time, the better the score.<byte value="xd"/>
<byte value="xd"/>
How to play: right-click and choose “New Game” to start a new round, then click any tile to begin the game and start the clock. Right-click and choose “End and Score” to end the game and get your score for it!</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>新游戏</source>
        <translation>New Game</translation>
    </message>
    <message>
        <source>终止清算</source>
        <translation>End and Score</translation>
    </message>
    <message>
        <source>规则...</source>
        <translation>Rules...</translation>
    </message>
    <message>
        <source>关于...</source>
        <translation>About...</translation>
    </message>
    <message>
        <source>发布页(更新)...</source>
        <translation>Release Page (Updates)...</translation>
    </message>
    <message>
        <source>安静模式</source>
        <translation>Quiet Mode</translation>
    </message>
    <message>
        <source>保持最前</source>
        <translation>Keep on Top</translation>
    </message>
    <message>
        <source>成功走法</source>
        <translation>Winning Solutions</translation>
    </message>
    <message>
        <source>演示我的步骤...</source>
        <translation>Replay My Steps...</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>取消此菜单</source>
        <translation>Close This Menu</translation>
    </message>
    <message>
        <source>终止演示</source>
        <translation>Stop Replay</translation>
    </message>
    <message>
        <source>暂停演示</source>
        <translation>Pause Replay</translation>
    </message>
    <message>
        <source>继续演示</source>
        <translation>Resume Replay</translation>
    </message>
    <message>
        <source>退出程序</source>
        <translation>Exit Program</translation>
    </message>
    <message>
        <source>步骤</source>
        <translation>Steps</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Hint</translation>
    </message>
    <message>
        <source>演示余下走法</source>
        <translation>Finish the Game</translation>
    </message>
    <message>
        <source>正在寻找走法……</source>
        <translation>Searching for a move…</translation>
    </message>
    <message>
        <source>提示：%1</source>
        <extracomment>%1 is the move as the step log writes it, e.g. &quot;33,56&quot;.</extracomment>
        <translation>Hint: %1</translation>
    </message>
    <message>
        <source>此局已无法消完：%1</source>
        <extracomment>%1 is one of the reasons below.</extracomment>
        <translation>This game can no longer be cleared: %1</translation>
    </message>
    <message>
        <source>暂时没有找到消完的走法</source>
        <translation>No way to clear the board found for now</translation>
    </message>
    <message>
        <source>方格 100 已被消去</source>
        <translation>tile 100 has been removed</translation>
    </message>
    <message>
        <source>剩下的方格中已没有能相遇且相加等于 100 的一对</source>
        <translation>no two tiles left that add up to 100 can ever meet</translation>
    </message>
    <message>
        <source>方格 100 无法在只剩四个方格之前恢复可用</source>
        <translation>tile 100 cannot be used again before only four tiles are left</translation>
    </message>
    <message>
        <source>方格 100 的同行同列已没有、也不会再有其他方格</source>
        <translation>tile 100 has no other tile in its row or column, and never will</translation>
    </message>
    <message>
        <source>方格 %1 已无法再被消去</source>
        <extracomment>%1 is the tile&apos;s number.</extracomment>
        <translation>tile %1 can no longer be removed</translation>
    </message>
    <message>
        <source>只能与方格 100 配对消去的方格太多，方格 100 轮不过来</source>
        <translation>more tiles can only be removed with tile 100 than its rests allow</translation>
    </message>
    <message>
        <source>无论方格怎样排列，都没有能消去全部方格的先后次序</source>
        <translation>no order of removals clears the board, however the tiles stand</translation>
    </message>
    <message>
        <source>所有走法（包括只对调不消去的）都已试过，没有一种能消完</source>
        <translation>every line of moves, plain swaps included, has been tried and none clears the board</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>无法消完时提醒</source>
        <translation>Warn When the Game Is Lost</translation>
    </message>
    <message>
        <source>此局已无法消完：%1（撤销 %2 步即可挽回，Ctrl+Z）</source>
        <extracomment>%1 is one of the reasons below, %2 the number of moves to take back (at least 1).</extracomment>
        <translation>This game can no longer be cleared: %1 (undo %2 move(s) to win again, Ctrl+Z)</translation>
    </message>
    <message>
        <source>此局已无法消完：%1（可以撤销，Ctrl+Z）</source>
        <extracomment>%1 is one of the reasons below. No earlier position of the game was found winnable in time.</extracomment>
        <translation>This game can no longer be cleared: %1 (moves can be undone, Ctrl+Z)</translation>
    </message>
    <message>
        <source>成绩...</source>
        <translation>Records...</translation>
    </message>
    <message>
        <source>已恢复上次未完的一局：第 %1 步</source>
        <extracomment>%1 is the number of moves of the game brought back.</extracomment>
        <translation>Your last unfinished game is back: move %1</translation>
    </message>
    <message>
        <source>上次未完的一局无法恢复，已从新局开始（原文件已移到 %1）</source>
        <extracomment>%1 is the path the unreadable file was moved to.</extracomment>
        <translation>The last unfinished game could not be restored; a new game has begun (the file was moved to %1)</translation>
    </message>
    <message>
        <source>成绩文件无法读取，已从头记录（原文件已移到 %1）</source>
        <extracomment>%1 is the path the unreadable records file was moved to.</extracomment>
        <translation>The records file could not be read; records start afresh (the file was moved to %1)</translation>
    </message>
    <message>
        <source>游戏已在另一个窗口中运行：本窗口的这一局不会保存，也不记成绩</source>
        <translation>The game is already running in another window: this window&apos;s game is not kept and sets no records</translation>
    </message>
    <message>
        <source>成绩<byte value="xd"/>
<byte value="xd"/>
共玩 %1 局，获胜 %2 局。<byte value="xd"/>
<byte value="xd"/>
未用帮助的局：<byte value="xd"/>
%3<byte value="xd"/>
<byte value="xd"/>
用过帮助（撤销、提示或代走）的局：<byte value="xd"/>
%4</source>
        <extracomment>The records box. %1 games played, %2 games won, %3 and %4 the two groups (kRecordsGroup).</extracomment>
        <translation>Records<byte value="xd"/>
<byte value="xd"/>
Games played: %1, won: %2.<byte value="xd"/>
<byte value="xd"/>
Games without help:<byte value="xd"/>
%3<byte value="xd"/>
<byte value="xd"/>
Games with help (undo, hints or finish):<byte value="xd"/>
%4</translation>
    </message>
    <message>
        <source>一局最多消去：%1<byte value="xd"/>
每格最短用时：%2<byte value="xd"/>
最快获胜：%3<byte value="xd"/>
最少步数获胜：%4</source>
        <extracomment>One group of the records box: %1 most tiles removed in a game, %2 the best time per removed tile, %3 the fastest win, %4 the fewest moves of a win.</extracomment>
        <translation>Most tiles removed in a game: %1<byte value="xd"/>
Best time per removed tile: %2<byte value="xd"/>
Fastest win: %3<byte value="xd"/>
Fewest moves to win: %4</translation>
    </message>
    <message>
        <source>%1 个方格</source>
        <extracomment>%1 is a number of tiles.</extracomment>
        <translation>%1 tiles</translation>
    </message>
    <message>
        <source>%1 步</source>
        <extracomment>%1 is a number of moves.</extracomment>
        <translation>%1 moves</translation>
    </message>
    <message>
        <source>（尚无）</source>
        <translation>(none yet)</translation>
    </message>
    <message>
        <source>清除成绩...</source>
        <translation>Clear Records...</translation>
    </message>
    <message>
        <source>确定要清除全部成绩吗？清除后无法找回。</source>
        <translation>Clear all records? They cannot be brought back.</translation>
    </message>
    <message>
        <source>新纪录（%1）：%2</source>
        <extracomment>The title after a game that set records. %1 is kRecordUnaided or kRecordHelped, %2 the records it set, joined by kRecordSeparator.</extracomment>
        <translation>New record (%1): %2</translation>
    </message>
    <message>
        <source>未用帮助</source>
        <translation>without help</translation>
    </message>
    <message>
        <source>用过帮助</source>
        <translation>with help</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>一局最多消去 %1 个方格</source>
        <extracomment>%1 is a number of tiles.</extracomment>
        <translation>most tiles removed in a game, %1</translation>
    </message>
    <message>
        <source>每格最短用时 %1</source>
        <extracomment>%1 is a time such as &quot;2.5秒&quot;.</extracomment>
        <translation>best time per removed tile, %1</translation>
    </message>
    <message>
        <source>最快获胜 %1</source>
        <extracomment>%1 is a time.</extracomment>
        <translation>fastest win, %1</translation>
    </message>
    <message>
        <source>最少 %1 步获胜</source>
        <extracomment>%1 is a number of moves.</extracomment>
        <translation>fewest moves to win, %1</translation>
    </message>
</context>
</TS>
